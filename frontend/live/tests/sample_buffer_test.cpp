/*
 * Checks the buffer between the card's samples and the sound device, using rising byte runs so
 * that lost, repeated or reordered bytes show. After reset sets the cushion and the maximum,
 * samples enter with put and leave with take. The first take blocks until enough has come or the
 * buffer is closed, so the tests of that wait run it on a second thread.
 */
#include "frontend/live/sample_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <vector>

namespace frontend {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kSilence = 0x80;

std::vector<uint8_t> ramp(size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// The device asks before the card has played anything: its first block is
// the card's first samples, whenever they come, never silence in front.
TEST(SampleBuffer, FirstTakeWaitsForTheFirstSamplesAndTheCushion) {
  SampleBuffer buffer;
  buffer.reset(4, 1000);
  std::vector<uint8_t> block(8, 0);
  auto first = std::async(std::launch::async, [&] { buffer.take(block, kSilence, 60s); });
  const std::vector<uint8_t> samples = ramp(12, 1);
  // In pieces: neither the block alone nor less is enough.
  buffer.put(std::span(samples).first(5));
  // Nine bytes now cover the block of 8 but not the cushion of 4 on top; the wait ends at 12.
  buffer.put(std::span(samples).subspan(5, 4));
  EXPECT_EQ(first.wait_for(0s), std::future_status::timeout);
  buffer.put(std::span(samples).subspan(9));
  first.get();
  EXPECT_EQ(block, ramp(8, 1));
  EXPECT_EQ(buffer.size(), 4u);
}

TEST(SampleBuffer, LaterTakesPlaySilenceForWhatIsMissing) {
  SampleBuffer buffer;
  buffer.reset(0, 1000);
  const std::vector<uint8_t> samples = ramp(11, 1);
  buffer.put(samples);
  std::vector<uint8_t> block(8, 0);
  buffer.take(block, kSilence, 60s);
  buffer.take(block, kSilence, 60s);
  EXPECT_EQ(block,
            (std::vector<uint8_t>{9, 10, 11, kSilence, kSilence, kSilence, kSilence, kSilence}));
}

TEST(SampleBuffer, CloseEndsTheFirstWaitAtOnce) {
  SampleBuffer buffer;
  buffer.reset(0, 1000);
  std::vector<uint8_t> block(4, 0);
  auto first = std::async(std::launch::async, [&] { buffer.take(block, kSilence, 600s); });
  buffer.close();
  first.get();
  EXPECT_EQ(block, std::vector<uint8_t>(4, kSilence));
}

TEST(SampleBuffer, WhatPilesUpBeyondTheMaximumIsDropped) {
  SampleBuffer buffer;
  buffer.reset(0, 10);
  buffer.put(ramp(11, 1));
  // The 11 bytes before exceed the maximum of 10 and go as a whole, not trimmed to fit: only these
  // 3 remain.
  buffer.put(ramp(3, 50));
  EXPECT_EQ(buffer.size(), 3u);
}

}  // namespace
}  // namespace frontend

// The Gravis UltraSound player's voice events on the emulated GF1: the
// frequency values and slide bounds, the volume table, set-volume without a
// ramp, the first row at once, and a sample's pitch and loop as heard.
#include <gtest/gtest.h>

#include <vector>

#include "intro/music/tests/gus_test_support.h"
#include "intro/music/tests/tiny_module.h"

namespace intro::testing {
namespace {

using song_module::Cell;

constexpr uint8_t kFrequencyRead = 0x81;
constexpr uint8_t kVolumeRead = 0x89;

// A short looped sample at full default volume as sample 1.
TinyModule one_sample_module() {
  TinyModule module;
  module.sample(1, std::vector<uint8_t>(64, 0xC0), 64, 31);
  return module;
}

TEST_F(GusTest, FrequencyValuesAndSlideBounds) {
  struct Case {
    const char* name;
    Cell row0;
    int tick;
    uint16_t frequency;
  };
  const Case cases[] = {
      {"note 36, period 113", {36, 1, 0, 0}, 0, 1045},
      {"note 25, period 214", {25, 1, 0, 0}, 0, 552},
      {"note 13, period 428", {13, 1, 0, 0}, 0, 276},
      {"note 1, period 856", {1, 1, 0, 0}, 0, 138},
      {"slide up stops at 108", {36, 1, 0x1, 3}, 2, 1094},  // 113, 110, 107 -> 108
      {"slide up larger than the period", {36, 1, 0x1, 0xFF}, 1, 1094},
      {"slide down stops at 906", {1, 1, 0x2, 30}, 2, 130},  // 856, 886, 916 -> 906
      {"slide down by FFh", {1, 1, 0x2, 0xFF}, 2, 130},
      {"note above 36 looks up the end of the table", {40, 1, 0, 0}, 0, 1094},
  };
  for (const Case& c : cases) {
    TinyModule module = one_sample_module();
    module.cell(0, 0, 0, c.row0);
    write_module(module.image());
    boot();
    ASSERT_EQ(start(), std::nullopt) << c.name;
    run_to_tick(c.tick);
    EXPECT_EQ(register16(0, kFrequencyRead), c.frequency) << c.name;
    // The slide keeps running at its bound.
    run_to_tick(c.tick + 1);
    EXPECT_EQ(register16(0, kFrequencyRead), c.frequency) << c.name;
  }
}

TEST_F(GusTest, SetVolumeWithoutANoteChangesTheVolumeAtOnce) {
  struct Case {
    uint8_t parameter;
    uint16_t volume;
  };
  const Case cases[] = {{0x40, 0xDF80}, {0x3F, 0xDF80}, {0x50, 0xDF80},
                        {0x20, 0xD1A0}, {0x01, 0x98D0}, {0x00, 0x4E20}};
  for (const Case& c : cases) {
    TinyModule module = one_sample_module();
    module.cell(0, 0, 0, {13, 1, 0, 0}).cell(0, 1, 0, {0, 0, 0xC, c.parameter});
    write_module(module.image());
    boot();
    ASSERT_EQ(start(), std::nullopt);
    run_to_tick(3);  // row 1, at the moment of its tick
    EXPECT_EQ(register16(0, kVolumeRead), c.volume) << int{c.parameter};
    EXPECT_EQ(register8(0, 0x80) & 0x03, 0) << "the note plays on";
    EXPECT_EQ(register8(0, 0x8D) & 0x01, 0x01) << "no ramp";
    machine_->advance_to(tick_time(3) + pc::kPicosPerSecond / 100);
    EXPECT_EQ(register16(0, kVolumeRead), c.volume) << int{c.parameter};
  }
}

TEST_F(GusTest, ANoteRampsFromTheVoicesVolumeToItsOwn) {
  TinyModule module = one_sample_module();
  module.cell(0, 0, 0, {13, 1, 0xC, 0x3F});
  write_module(module.image());
  boot();
  ASSERT_EQ(start(), std::nullopt);
  // The ramp runs from the silenced voice's 0 toward DFh (volume 63).
  EXPECT_EQ(register8(0, 0x88), 0xDF);
  EXPECT_EQ(register8(0, 0x87), 0x4E);
  EXPECT_EQ(register8(0, 0x86), 0x1F);
  EXPECT_EQ(register16(0, kVolumeRead), 0);
  EXPECT_EQ(register8(0, 0x8D) & 0x03, 0) << "ramp running";
  machine_->advance_to(start_time_ + pc::kPicosPerSecond / 100);
  EXPECT_EQ(register16(0, kVolumeRead), 0xDF00);
  EXPECT_EQ(register8(0, 0x8D) & 0x01, 0x01) << "ramp ended";
}

TEST_F(GusTest, TheFirstRowIsHeardAsSoonAsStartReturns) {
  TinyModule module = one_sample_module();
  module.cell(0, 0, 0, {13, 1, 0, 0});
  write_module(module.image());
  boot();
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(register8(0, 0x80), 0x08) << "voice 0 plays, looping";
  EXPECT_EQ(register16(0, kFrequencyRead), 276);
  // Output on, and sound long before the first timer tick (20 ms).
  machine_->advance_to(start_time_ + pc::kPicosPerSecond / 200);
  ASSERT_FALSE(host_.audio.empty());
  const std::vector<int16_t> left = left_samples();
  EXPECT_GT(*std::max_element(left.begin(), left.end()), 1000);
}

TEST_F(GusTest, ASamplePlaysAtItsPitchAndLoopsAtTheLoopAddress) {
  // Playing order: 64 bytes at +32 (heard once), then four periods of a
  // 32-byte square wave that the loop repeats, then the end byte. Loop
  // restart 127 puts the loop address 128 bytes before the end.
  std::vector<uint8_t> playing(64, 0xA0);
  for (int i = 0; i < 128; ++i) playing.push_back(i % 32 < 16 ? 0xC0 : 0x40);
  playing.push_back(0xC0);
  TinyModule module;
  module.sample(1, playing, 64, 127);
  module.cell(0, 0, 0, {13, 1, 0, 0});  // period 428: 276 / 1024 of a byte per output sample
  write_module(module.image());
  boot();
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(address(0, 0x82), 64u);
  EXPECT_EQ(address(0, 0x84), 192u);
  ASSERT_EQ(host_.format, (pc::AudioFormat{30870, 2, 16}));

  // The position never goes back into the first 64 bytes once past them.
  for (int i = 1; i <= 100; ++i) {
    machine_->advance_to(start_time_ + i * pc::kPicosPerSecond / 50);
    const uint32_t position = address(0, 0x8A);
    EXPECT_GE(position, 64u) << i;
    EXPECT_LT(position, 192u) << i;
  }
  EXPECT_EQ(register8(0, 0x80) & 0x03, 0);

  // Period of the square wave: 32 x 1024 / 276 output samples.
  const std::vector<int16_t> left = left_samples();
  std::vector<size_t> rises;
  for (size_t i = 4000; i < left.size(); ++i) {
    if (left[i - 1] < 0 && left[i] >= 0) rises.push_back(i);
  }
  ASSERT_GT(rises.size(), 400u);
  const double period =
      static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
  EXPECT_NEAR(period, 32.0 * 1024 / 276, 0.01);
  EXPECT_NEAR(30870 / period, 260.0, 0.1);  // Hz
}

TEST_F(GusTest, AnUnloopedSampleStopsAtItsEnd) {
  TinyModule module;
  module.sample(1, std::vector<uint8_t>(100, 0xC0), 64);
  module.cell(0, 0, 0, {13, 1, 0, 0});
  write_module(module.image());
  boot();
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_EQ(register8(0, 0x80), 0x00);
  // 100 bytes at 276/1024 a sample: 371 output samples, 12 ms.
  machine_->advance_to(start_time_ + pc::kPicosPerSecond / 50);
  EXPECT_EQ(register8(0, 0x80) & 0x01, 0x01);
  EXPECT_EQ(address(0, 0x8A), 99u);
  const size_t frames_before = host_.audio.size() / 4;
  machine_->advance_to(start_time_ + pc::kPicosPerSecond / 10);
  const std::vector<int16_t> left = left_samples();
  for (size_t i = frames_before; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
}

}  // namespace
}  // namespace intro::testing

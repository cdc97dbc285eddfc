// The card's samples on their way to the sound device: the emulation puts
// them in as they come, the device's thread takes a block at a time. The
// first take waits for the card's first samples (and a cushion beyond its
// block), so the sound starts with them instead of a gap of silence; later
// a take that finds too little plays silence for the rest.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

namespace frontend {

class SampleBuffer {
 public:
  // Starts afresh: empty, the next take being the first.
  void reset(size_t cushion_bytes, size_t max_bytes);
  // Adds samples; what has piled up beyond the maximum (the device has
  // stalled) is dropped first rather than played ever later.
  void put(std::span<const uint8_t> bytes);
  // Fills `block`: the oldest samples, then `silence` for what is missing.
  // The first take waits up to `first_wait` for a block and the cushion.
  void take(std::span<uint8_t> block, uint8_t silence, std::chrono::milliseconds first_wait);
  // Ends a first take's wait at once.
  void close();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable samples_came_;
  std::deque<uint8_t> samples_;
  size_t cushion_bytes_ = 0;
  size_t max_bytes_ = 0;
  bool started_ = false;
  bool closing_ = false;
};

}  // namespace frontend

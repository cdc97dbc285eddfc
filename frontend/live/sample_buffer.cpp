/*
 * Passes bytes between two threads under one mutex; only the first take after a reset waits on the
 * condition variable, which put and close signal.
 */
#include "frontend/live/sample_buffer.h"

#include <algorithm>

namespace frontend {

void SampleBuffer::reset(size_t cushion_bytes, size_t max_bytes) {
  const std::lock_guard lock(mutex_);
  samples_.clear();
  cushion_bytes_ = cushion_bytes;
  max_bytes_ = max_bytes;
  started_ = false;
  closing_ = false;
}

void SampleBuffer::put(std::span<const uint8_t> bytes) {
  {
    const std::lock_guard lock(mutex_);
    // Tested before adding, so the buffer may exceed the maximum until the next put empties it.
    if (samples_.size() > max_bytes_) samples_.clear();
    samples_.insert(samples_.end(), bytes.begin(), bytes.end());
  }
  samples_came_.notify_one();
}

void SampleBuffer::take(std::span<uint8_t> block, uint8_t silence,
                        std::chrono::milliseconds first_wait) {
  std::unique_lock lock(mutex_);
  if (!started_) {
    // Gives up the lock while waiting, so put can add. A timeout also counts as the start: the
    // block is padded with silence and later takes do not wait.
    samples_came_.wait_for(lock, first_wait, [&] {
      return closing_ || samples_.size() >= block.size() + cushion_bytes_;
    });
    started_ = true;
  }
  const size_t taken = std::min(block.size(), samples_.size());
  std::copy_n(samples_.begin(), taken, block.begin());
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(taken));
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(taken), block.end(), silence);
}

void SampleBuffer::close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  samples_came_.notify_all();
}

size_t SampleBuffer::size() const {
  const std::lock_guard lock(mutex_);
  return samples_.size();
}

}  // namespace frontend

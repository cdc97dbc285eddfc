/*
 * Sorts the collected frame times in place, then publishes the upper median and maximum; without
 * frames, nothing.
 */
#include "bench/frame_timer.h"

#include <algorithm>

namespace bench {

void FrameTimer::report(benchmark::State& state) {
  if (frame_us_.empty()) return;
  std::sort(frame_us_.begin(), frame_us_.end());
  state.counters["median_frame_us"] = frame_us_[frame_us_.size() / 2];
  state.counters["max_frame_us"] = frame_us_.back();
}

}  // namespace bench

// The frame benchmarks' timing: each frame timed on its own, so that besides
// the mean the benchmark reports the median and the slowest frame.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace bench {

class FrameTimer {
 public:
  // Runs `draw`, one frame, and keeps its time.
  template <typename Draw>
  void time(Draw&& draw) {
    const auto start = std::chrono::steady_clock::now();
    draw();
    const auto end = std::chrono::steady_clock::now();
    frame_us_.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }

  // The counters median_frame_us and max_frame_us of the frames timed.
  void report(benchmark::State& state);

 private:
  std::vector<double> frame_us_;
};

}  // namespace bench

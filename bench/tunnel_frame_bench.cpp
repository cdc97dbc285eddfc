// One tunnel frame (new ring, projection, far opening, 160 quads, flip) in
// the emulated VGA, over the part's 463 frames in turn; the fade and the
// frame count between frames are not timed. Besides the mean it reports the
// median and the slowest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "intro/parts/tunnel/tunnel.h"
#include "intro/show/testing/part_harness.h"

namespace {

constexpr int kPartFrames = 463;

void BM_TunnelFrame(benchmark::State& state) {
  intro::testing::PartHarness harness;
  harness.machine.bios().set_video_mode(0x13);
  std::unique_ptr<intro::tunnel::Frames> tunnel;
  std::vector<double> frame_us;
  for (auto _ : state) {
    if (!tunnel) {
      // The part's counters start afresh with each part object.
      tunnel = intro::tunnel::make_frames(harness.context());
    }
    const auto start = std::chrono::steady_clock::now();
    tunnel->draw_frame();
    const auto end = std::chrono::steady_clock::now();
    frame_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    if (!tunnel->finish_frame()) tunnel.reset();
  }
  std::sort(frame_us.begin(), frame_us.end());
  state.counters["median_frame_us"] = frame_us[frame_us.size() / 2];
  state.counters["max_frame_us"] = frame_us.back();
}
// A whole number of parts, so every frame weighs the same.
BENCHMARK(BM_TunnelFrame)->Iterations(5 * kPartFrames);

}  // namespace

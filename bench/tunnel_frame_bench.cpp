// One tunnel frame (new ring, projection, far opening, 160 quads, flip) in
// the emulated VGA, over the part's 463 frames in turn; the fade and the
// frame count between frames are not timed. Besides the mean it reports the
// median and the slowest frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/frame_timer.h"
#include "intro/parts/tunnel/tunnel.h"
#include "intro/show/testing/part_harness.h"

namespace {

constexpr int kPartFrames = 463;

void BM_TunnelFrame(benchmark::State& state) {
  intro::testing::PartHarness harness;
  harness.machine.bios().set_video_mode(0x13);
  std::unique_ptr<intro::tunnel::Frames> tunnel;
  bench::FrameTimer timer;
  for (auto _ : state) {
    // The part's counters start afresh with each part object.
    if (!tunnel) tunnel = intro::tunnel::make_frames(harness.context());
    timer.time([&] { tunnel->draw_frame(); });
    if (!tunnel->finish_frame()) tunnel.reset();
  }
  timer.report(state);
}
// A whole number of parts, so every frame weighs the same.
BENCHMARK(BM_TunnelFrame)->Iterations(5 * kPartFrames);

}  // namespace

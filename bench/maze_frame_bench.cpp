// One maze frame (window clear, transform, sort, walls, flip) in the emulated
// VGA, for every entry of the stored flight script in turn, with the
// frame-to-frame bounce. Besides the mean it reports the median and the
// slowest frame over the script.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/frame_timer.h"
#include "intro/data/maze_data.h"
#include "intro/parts/maze/maze.h"
#include "machine/testing/scripted_host.h"

namespace {

void BM_MazeFrame(benchmark::State& state) {
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  const std::unique_ptr<intro::maze::Frames> frames = intro::maze::make_frames(machine);
  const intro::MazeScript& script = intro::maze_script();
  bench::FrameTimer timer;
  int entry = 0;
  uint16_t phase = 0;
  for (auto _ : state) {
    const intro::maze::Bounce bounce = intro::maze::bounce_step(phase);
    phase = bounce.next_phase;
    timer.time([&] {
      frames->show(
          {script.x_offset[entry], script.y_offset[entry], script.heading[entry], bounce.bounce});
    });
    entry = (entry + 1) % intro::kMazeScriptEntries;
  }
  timer.report(state);
}
// A whole number of flights, so every entry weighs the same.
BENCHMARK(BM_MazeFrame)->Iterations(5 * intro::kMazeScriptEntries);

}  // namespace

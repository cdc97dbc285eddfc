// One maze frame (window clear, transform, sort, walls, flip) in the emulated
// VGA, for every entry of the stored flight script in turn, with the
// frame-to-frame bounce. Besides the mean it reports the median and the
// slowest frame over the script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "intro/data/maze_data.h"
#include "intro/parts/maze/maze.h"
#include "machine/testing/scripted_host.h"

namespace {

void BM_MazeFrame(benchmark::State& state) {
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  const std::unique_ptr<intro::maze::Frames> frames = intro::maze::make_frames(machine);
  const intro::MazeScript& script = intro::maze_script();
  std::vector<double> frame_us;
  int entry = 0;
  uint16_t phase = 0;
  for (auto _ : state) {
    const intro::maze::Bounce bounce = intro::maze::bounce_step(phase);
    phase = bounce.next_phase;
    const auto start = std::chrono::steady_clock::now();
    frames->show(
        {script.x_offset[entry], script.y_offset[entry], script.heading[entry], bounce.bounce});
    const auto end = std::chrono::steady_clock::now();
    frame_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    entry = (entry + 1) % intro::kMazeScriptEntries;
  }
  std::sort(frame_us.begin(), frame_us.end());
  state.counters["median_frame_us"] = frame_us[frame_us.size() / 2];
  state.counters["max_frame_us"] = frame_us.back();
}
// A whole number of flights, so every entry weighs the same.
BENCHMARK(BM_MazeFrame)->Iterations(5 * intro::kMazeScriptEntries);

}  // namespace

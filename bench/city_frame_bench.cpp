// One city frame (backdrop, transform, sort, fill, flip) in the emulated VGA,
// for every step of the stored flight in turn. Besides the mean it reports
// the median and the slowest frame over the path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "intro/data/city_data.h"
#include "intro/parts/city/city.h"
#include "machine/testing/scripted_host.h"

namespace {

void BM_CityFrame(benchmark::State& state) {
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  const std::unique_ptr<intro::city::Frames> frames = intro::city::make_frames(machine);
  const intro::CityPath& path = intro::city_path();
  std::vector<double> frame_us;
  int step = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frames->show(
        {path.translation_x[step], path.translation_z[step], path.heading[step], path.tilt[step]});
    const auto end = std::chrono::steady_clock::now();
    frame_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    step = (step + 1) % intro::kCityPathSteps;
  }
  std::sort(frame_us.begin(), frame_us.end());
  state.counters["median_frame_us"] = frame_us[frame_us.size() / 2];
  state.counters["max_frame_us"] = frame_us.back();
}
// A whole number of flights, so every step weighs the same.
BENCHMARK(BM_CityFrame)->Iterations(5 * intro::kCityPathSteps);

}  // namespace

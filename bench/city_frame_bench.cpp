// One city frame (backdrop, transform, sort, fill, flip) in the emulated VGA,
// for every step of the stored flight in turn. Besides the mean it reports
// the median and the slowest frame over the path.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/frame_timer.h"
#include "intro/data/city_data.h"
#include "intro/parts/city/city.h"
#include "machine/testing/scripted_host.h"

namespace {

void BM_CityFrame(benchmark::State& state) {
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  const std::unique_ptr<intro::city::Frames> frames = intro::city::make_frames(machine);
  const intro::CityPath& path = intro::city_path();
  bench::FrameTimer timer;
  int step = 0;
  for (auto _ : state) {
    timer.time([&] {
      frames->show({path.translation_x[step], path.translation_z[step], path.heading[step],
                    path.tilt[step]});
    });
    step = (step + 1) % intro::kCityPathSteps;
  }
  timer.report(state);
}
// A whole number of flights, so every step weighs the same.
BENCHMARK(BM_CityFrame)->Iterations(5 * intro::kCityPathSteps);

}  // namespace

// The whole title part on the emulated machine, with 50 Hz player ticks and
// no frame capture: the part's own cost per retrace (a reveal step's cells,
// the star steps, the waits). Reports virtual seconds per wall second.
#include <benchmark/benchmark.h>

#include "intro/parts/title/title.h"
#include "intro/show/testing/part_harness.h"

namespace {

void BM_TitlePart(benchmark::State& state) {
  double virtual_seconds = 0;
  for (auto _ : state) {
    intro::testing::PartHarness harness;
    harness.start_ticks();
    const pc::Picos start = harness.machine.now();
    intro::title::make_part(harness.context())->run();
    virtual_seconds += static_cast<double>(harness.machine.now() - start) * 1e-12;
  }
  state.counters["virtual_s_per_wall_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TitlePart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The whole show headless, as fast as the CPU allows, with the card the
// dialog names producing sound and every shown frame hashed (index picture
// and palette; a retrace that shows the same picture as the one before
// repeats its hash, so only changed frames are hashed). Reports virtual
// seconds per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "frontend/session/frontend.h"
#include "frontend/session/session.h"
#include "frontend/testing/scripted_console.h"
#include "machine/testing/scratch_directory.h"

namespace {

class FrameCheck final : public frontend::Frontend {
 public:
  bool wants_frames() const override { return true; }
  void frame_shown(const frontend::Frame& frame) override {
    digest = (digest ^ frame.hash) * 0x100000001B3ull + static_cast<uint64_t>(frame.time);
    ++frames;
  }
  uint64_t digest = 0;
  int64_t frames = 0;
};

void headless_show(benchmark::State& state, const char* answers) {
  const pc::testing::ScratchDirectory directory("qvn_show_bench");
  frontend::Options options;
  options.headless = true;
  double virtual_seconds = 0;
  int64_t frames = 0;
  uint64_t first_digest = 0;
  for (auto _ : state) {
    frontend::testing::ScriptedConsole console(answers);
    FrameCheck check;
    std::ostringstream errors;
    frontend::SessionSetup setup;
    setup.machine.dos_directory = directory.path();
    frontend::IntroSession session(options, console, check, errors, setup);
    if (session.run() != 0) {
      state.SkipWithError(("the show failed: " + errors.str()).c_str());
      break;
    }
    virtual_seconds += pc::picos_to_seconds(session.machine().now());
    frames += check.frames;
    if (first_digest == 0) first_digest = check.digest;
    if (check.digest != first_digest) {
      state.SkipWithError("two runs showed different frames");
      break;
    }
  }
  state.counters["virtual_s_per_wall_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  state.counters["virtual_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kAvgIterations);
  state.counters["frames_hashed"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(headless_show, gus_240h, "14")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(headless_show, sound_blaster_irq5_dma1, "212")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

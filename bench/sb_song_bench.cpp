// One pass of the song (30 order entries x 64 rows x 3 ticks, about 115.6 s
// of virtual time) rendered headless through the Sound Blaster player, its
// sequencer and mixer, and the emulated card with its DMA. The counter
// virtual_s_per_wall_s is the speed against real time (goal: 1000 or more,
// i.e. the pass in under 0.1 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>

#include "intro/data/song_module.h"
#include "intro/music/sb_player.h"
#include "intro/show/program_constants.h"
#include "machine/machine.h"
#include "machine/sound_blaster.h"

namespace {

constexpr uint32_t kTicksPerPass = 30 * 64 * 3;

class CountingHost final : public pc::Host {
 public:
  void console_write(std::string_view bytes) override { (void)bytes; }
  std::optional<uint8_t> console_read() override { return std::nullopt; }
  // Each iteration has its own host, so this starts at zero every pass and BM_SbSongPass adds it
  // to a running total.
  void audio_samples(std::span<const uint8_t> bytes) override { samples += bytes.size(); }
  uint64_t samples = 0;
};

class NoFailure final : public intro::FailureExit {
 public:
  // Ends the whole process, so a failed start is not reported as a skipped benchmark.
  [[noreturn]] void fail() override { std::abort(); }
};

// Marks the end of a pass: the player's hook calls on_tick, and the benchmark idles the machine
// until 30 * 64 * 3 = 5760 calls have come.
struct TickCounter {
  uint32_t ticks = 0;
  void on_tick() { ++ticks; }
};

void BM_SbSongPass(benchmark::State& state) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("sb_song_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  {
    const std::span<const uint8_t> image = intro::song_module_image();
    std::ofstream out(directory / intro::kScratchFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }
  double virtual_seconds = 0;
  uint64_t samples = 0;
  for (auto _ : state) {
    // Building the machine, card and player stays out of the measured time; loading, detection,
    // playing and stopping count.
    state.PauseTiming();
    CountingHost host;
    pc::Machine machine(host, pc::MachineConfig{0x0C00, 0xA000, directory});
    pc::SoundBlaster card(machine, 0x220, 5, 1);
    NoFailure no_failure;
    intro::SbPlayer player(machine, no_failure);
    TickCounter counter;
    machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
    // In these interrupt masks a set bit blocks a line: 0x02 blocks only IRQ 1, leaving the timer
    // (IRQ 0) and the card's IRQ 5 open, and 0x00 opens the whole second controller.
    machine.out8(0x21, 0x02);
    machine.out8(0xA1, 0x00);
    // The routine is set before the hook is enabled, so an enabled hook has its target.
    player.hook.hook_routine = pc::member_routine<&TickCounter::on_tick>(&counter);
    player.hook.hook_enable = 1;
    state.ResumeTiming();

    player.sb_load(intro::kScratchFileName);
    player.sb_detect();
    // Read after loading and detection, so the virtual time leaves them out although the measured
    // time includes them.
    const pc::Picos start = machine.now();
    player.sb_start();
    while (counter.ticks < kTicksPerPass) machine.idle();
    player.sb_stop();

    virtual_seconds += pc::picos_to_seconds(machine.now() - start);
    samples += host.samples;
  }
  std::filesystem::remove_all(directory);
  state.counters["virtual_s_per_wall_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  // The sum over all iterations is divided by their number, giving the length of one pass.
  state.counters["virtual_s_per_pass"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kAvgIterations);
  state.counters["card_samples_per_pass"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SbSongPass)->Unit(benchmark::kMillisecond);

}  // namespace

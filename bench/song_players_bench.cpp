// One pass of the song (30 order entries x 64 rows x 3 ticks, about 115 s of
// virtual time) through each of our players on its emulated card, and
// through a general module player (libxmp) playing the song exported as a
// standard module, at the rate and format each of our cards puts out:
// 30,870 Hz stereo for the Gravis UltraSound, 15,152 Hz mono for the Sound
// Blaster. Each of our players reports `vs_libxmp`, how many times faster
// than the general player at its rate it renders the pass (goal: 1 or more).
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/music/gus_player.h"
#include "intro/music/sb_player.h"
#include "intro/music/song_module_format.h"
#include "intro/music/standard_module.h"
#include "intro/show/program_constants.h"
#include "intro/show/testing/part_harness.h"
#include "machine/gf1.h"
#include "machine/machine.h"
#include "machine/pc_constants.h"
#include "machine/sound_blaster.h"
#include "machine/testing/scratch_directory.h"

namespace {

// One pass of the song: its orders of 64 rows, 3 ticks a row (its speed).
const uint32_t kTicksPerPass =
    uint32_t{intro::song_module_image()[intro::song_module::kSongLengthOffset]} *
    intro::song_module::kRows * 3u;
constexpr int kGusRate = 30870;
constexpr int kSbRate = 15152;

class CountingHost final : public pc::Host {
 public:
  void console_write(std::string_view) override {}
  std::optional<uint8_t> console_read() override { return std::nullopt; }
  void audio_samples(std::span<const uint8_t>) override {}
};

struct TickCounter {
  uint32_t ticks = 0;
  void on_tick() { ++ticks; }
};

// The song staged as the scratch file in a directory of this process.
class StagedSong {
 public:
  StagedSong() {
    if (!directory_.write_file(intro::kScratchFileName, intro::song_module_image())) {
      throw std::runtime_error("cannot stage the song in " + directory_.path().string());
    }
  }
  pc::MachineConfig config() const {
    pc::MachineConfig config;
    config.dos_directory = directory_.path();
    return config;
  }

 private:
  const pc::testing::ScratchDirectory directory_{"qvn_song_players_bench"};
};

// One pass through the general player; gives the frames it rendered.
int64_t libxmp_pass(int rate, bool mono) {
  static const std::vector<uint8_t> module =
      intro::export_standard_module(intro::song_module_image());
  const std::unique_ptr<char, void (*)(xmp_context)> context(xmp_create_context(),
                                                             xmp_free_context);
  if (xmp_load_module_from_memory(context.get(), module.data(), static_cast<long>(module.size())) !=
          0 ||
      xmp_start_player(context.get(), rate, mono ? XMP_FORMAT_MONO : 0) != 0) {
    return -1;
  }
  int64_t frames = 0;
  xmp_frame_info info;
  for (uint32_t tick = 0; tick < kTicksPerPass; ++tick) {
    xmp_play_frame(context.get());
    xmp_get_frame_info(context.get(), &info);
    frames += info.buffer_size / (mono ? 2 : 4);
  }
  return frames;
}

double libxmp_seconds(int rate, bool mono) {
  const auto start = std::chrono::steady_clock::now();
  libxmp_pass(rate, mono);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void gus_pass(const StagedSong& song) {
  CountingHost host;
  pc::Machine machine(host, song.config());
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  pc::Gf1 card(machine, 0x240);
  intro::testing::ExitThroughDos failure_exit(machine);
  intro::GusPlayer player(machine, failure_exit);
  player.gus_port = 0x240;
  TickCounter counter;
  player.hook.hook_routine = pc::member_routine<&TickCounter::on_tick>(&counter);
  player.hook.hook_enable = 1;
  player.gus_start();
  while (counter.ticks < kTicksPerPass) machine.idle();
  player.gus_stop();
}

void sb_pass(const StagedSong& song) {
  CountingHost host;
  pc::Machine machine(host, song.config());
  pc::SoundBlaster card(machine, 0x220, 5, 1);
  intro::testing::ExitThroughDos failure_exit(machine);
  intro::SbPlayer player(machine, failure_exit);
  TickCounter counter;
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  machine.out8(pc::kPicMasterMask, 0x02);
  machine.out8(pc::kPicSlaveMask, 0x00);
  player.hook.hook_routine = pc::member_routine<&TickCounter::on_tick>(&counter);
  player.hook.hook_enable = 1;
  player.sb_load(intro::kScratchFileName);
  player.sb_detect();
  player.sb_start();
  while (counter.ticks < kTicksPerPass) machine.idle();
  player.sb_stop();
}

void our_player(benchmark::State& state, void (*pass)(const StagedSong&), int rate, bool mono) {
  const StagedSong song;
  const double theirs = libxmp_seconds(rate, mono);
  double ours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    try {
      pass(song);
    } catch (const pc::ProgramExit&) {
      state.SkipWithError("the player failed to start");
      return;
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["vs_libxmp"] = theirs / (ours / static_cast<double>(state.iterations()));
}

void general_player(benchmark::State& state, int rate, bool mono) {
  int64_t frames = 0;
  for (auto _ : state) frames = libxmp_pass(rate, mono);
  if (frames < 0) state.SkipWithError("libxmp did not load the exported module");
  state.counters["frames_per_pass"] = static_cast<double>(frames);
}

BENCHMARK_CAPTURE(our_player, gus_30870_stereo, gus_pass, kGusRate, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(general_player, libxmp_30870_stereo, kGusRate, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(our_player, sound_blaster_15152_mono, sb_pass, kSbRate, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(general_player, libxmp_15152_mono, kSbRate, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// One pass of the song through the Gravis UltraSound player and the emulated
// GF1, headless: the upload, every timer tick and every output sample at the
// card's rate. Reports virtual seconds of music per wall-clock second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "intro/data/song_module.h"
#include "intro/music/gus_player.h"
#include "intro/music/song_module_format.h"
#include "intro/show/program_constants.h"
#include "machine/gf1.h"
#include "machine/machine.h"

namespace {

constexpr uint16_t kPort = 0x240;
// PIT input clocks per player tick; at the PC's 1,193,182 Hz this gives about 50 ticks a second.
constexpr int64_t kTickDivisor = 23864;
// The song plays at speed 3 throughout.
constexpr int64_t kTicksPerRow = 3;

class CountingHost final : public pc::Host {
 public:
  void console_write(std::string_view) override {}
  std::optional<uint8_t> console_read() override { return std::nullopt; }
  // The total runs over all iterations, since the one host outlives each machine; the benchmark
  // later divides it by four bytes to a stereo frame.
  void audio_samples(std::span<const uint8_t> bytes) override { audio_bytes += bytes.size(); }
  uint64_t audio_bytes = 0;
};

class ExitOnFailure final : public intro::FailureExit {
 public:
  explicit ExitOnFailure(pc::Machine& machine) : machine_(machine) {}
  // May not return, so it leaves by exception: the DOS exit surfaces as the pc::ProgramExit that
  // BM_GusSongPass catches around gus_start.
  [[noreturn]] void fail() override { machine_.dos().exit(1); }

 private:
  pc::Machine& machine_;
};

void BM_GusSongPass(benchmark::State& state) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("qvn_gus_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const std::span<const uint8_t> song = intro::song_module_image();
  {
    // The block closes the stream, so the whole file is on disk before the first machine is built.
    std::ofstream out(directory / intro::kScratchFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()),
              static_cast<std::streamsize>(song.size()));
  }
  // Every order entry once; a placeholder song of zeros counts as one entry.
  const int64_t positions = std::max<int64_t>(1, song[intro::song_module::kSongLengthOffset]);
  // With 30 orders of 64 rows this is 30 * 64 * 3 = 5760 ticks, about 115.2 s of virtual time.
  const int64_t ticks = positions * intro::song_module::kRows * kTicksPerRow;
  const pc::Picos pass = pc::periods_to_picos(ticks, kTickDivisor, pc::Pit::kInputHz);

  CountingHost host;
  for (auto _ : state) {
    pc::MachineConfig config;
    config.dos_directory = directory;
    pc::Machine machine(host, config);
    // Sets the program's DOS block to its fixed size, leaving the memory above it for DOS to hand
    // out.
    machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
    pc::Gf1 card(machine, kPort);
    ExitOnFailure failure_exit(machine);
    intro::GusPlayer player(machine, failure_exit);
    player.gus_port = kPort;
    try {
      player.gus_start();
    } catch (const pc::ProgramExit&) {
      state.SkipWithError("gus_start failed");
      break;
    }
    // Counted from now(), after the start, so virtual time spent in gus_start does not shorten the
    // music.
    machine.advance_to(machine.now() + pass);
    player.gus_stop();
  }
  std::filesystem::remove_all(directory);

  const double seconds = pc::picos_to_seconds(pass);
  state.counters["virtual_s"] = seconds;
  // The rate divides by the measured time, which UseRealTime makes wall time; it includes building
  // the machine and gus_start.
  state.counters["virtual_s_per_wall_s"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["output_frames"] = static_cast<double>(host.audio_bytes / 4) /
                                    static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(BM_GusSongPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

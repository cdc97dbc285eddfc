// Malformed modules, made at random from fixed seeds: the readers, the
// sequencer under both policies and the Sound Blaster player's mixer never
// read or write outside a buffer or a table (run under AddressSanitizer and
// UBSan), every volume stays a row of the volume tables, and every mixer
// channel reads only inside the module's memory block.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "intro/music/sb_player.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_module_format.h"
#include "intro/music/song_source.h"
#include "intro/music/testing/module_checks.h"
#include "intro/show/program_constants.h"
#include "machine/machine.h"
#include "machine/sound_blaster.h"
#include "machine/testing/scratch_directory.h"
#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

namespace sm = song_module;

class ModuleMaker {
 public:
  explicit ModuleMaker(uint32_t seed) : random_(seed) {}

  int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }
  uint8_t byte() { return static_cast<uint8_t>(below(256)); }
  uint16_t word() { return static_cast<uint16_t>(below(65536)); }
  bool chance(int percent) { return below(100) < percent; }

  // A module image: sometimes cut anywhere (even inside the header), its
  // fields partly plausible and partly anything.
  std::vector<uint8_t> module() {
    const int patterns = 1 + below(4);
    std::vector<uint8_t> bytes(sm::kPatternsOffset +
                               static_cast<uint32_t>(patterns) * sm::kPatternBytes);
    for (uint8_t& b : bytes) b = byte();
    bytes[sm::kSongLengthOffset] =
        chance(70) ? static_cast<uint8_t>(1 + below(patterns + 2)) : byte();
    for (int position = 0; position < sm::kOrderEntries; ++position) {
      bytes[sm::kOrderTableOffset + position] =
          chance(80) ? static_cast<uint8_t>(below(patterns + 1)) : byte();
    }
    for (uint32_t cell = 0; cell < static_cast<uint32_t>(patterns) * sm::kRows * sm::kChannels;
         ++cell) {
      uint8_t* c = &bytes[sm::kPatternsOffset + cell * sm::kCellBytes];
      c[0] = chance(50) ? 0 : chance(85) ? static_cast<uint8_t>(1 + below(36)) : byte();
      c[1] = chance(30) ? 0 : chance(85) ? static_cast<uint8_t>(1 + below(8)) : byte();
      c[2] = chance(40) ? 0 : static_cast<uint8_t>(below(16));
      // Keep row-holding speeds rare, so rows move on.
      if (c[2] == 0xF && chance(90))
        c[3] = static_cast<uint8_t>(chance(50) ? 1 + below(6) : 0x20 + below(0xE0));
    }
    // Sample data after the patterns, and entries that point anywhere.
    const size_t data_start = bytes.size();
    for (int left = below(20000); left > 0; --left) bytes.push_back(byte());
    for (int entry = 0; entry < sm::kSampleEntries; ++entry) {
      uint8_t* e = &bytes[static_cast<size_t>(entry) * sm::kSampleEntryBytes];
      const uint16_t position =
          chance(60) ? static_cast<uint16_t>((data_start + below(20000)) / 16) : word();
      const uint16_t last = chance(60) ? static_cast<uint16_t>(below(8000)) : word();
      const uint16_t restart = chance(60) ? static_cast<uint16_t>(below(last + 1)) : word();
      put16(e + sm::kEntryDataPosition, position);
      put16(e + sm::kEntryLastIndex, last);
      e[sm::kEntryVolume] = chance(80) ? static_cast<uint8_t>(below(65)) : byte();
      put16(e + sm::kEntryLoopRestart, restart);
      put16(e + sm::kEntryLoopFlag, chance(50) ? 0 : word());
    }
    // Cut short: often inside the header, sometimes anywhere.
    if (chance(15)) {
      bytes.resize(static_cast<size_t>(below(sm::kPatternsOffset + 16)));
    } else if (chance(10)) {
      bytes.resize(static_cast<size_t>(below(static_cast<int>(bytes.size()))));
    }
    // A copy of exactly the image's size, so that a read past its end
    // meets the sanitizer's red zone.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

 private:
  static void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
  }
  std::mt19937 random_;
};

// A failed check of the module checks, as a test failure.
void report(const char* what) { ADD_FAILURE() << what; }

TEST(ModuleFuzz, SequencerUnderBothPoliciesOverBothSongSources) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    ModuleMaker maker(seed);
    const std::vector<uint8_t> image = maker.module();
    // The seeking reader's copy: exactly the patterns it holds, in a buffer
    // of their size.
    PatternMemorySong kept;
    std::vector<uint8_t> pattern_memory(static_cast<size_t>(maker.below(3)) * sm::kPatternBytes);
    for (uint8_t& b : pattern_memory) b = maker.byte();
    kept.patterns = pattern_memory;
    kept.length = maker.byte();
    for (uint8_t& entry : kept.order) entry = maker.byte();
    for (uint8_t& volume : kept.volumes) volume = maker.byte();
    const ModuleImageSong in_place(image);
    for (const SongSource* song :
         {static_cast<const SongSource*>(&in_place), static_cast<const SongSource*>(&kept)}) {
      for (const SequencerPolicy& policy : {kGusSequencerPolicy, kSbSequencerPolicy}) {
        testing::CheckingOutput output(report);
        Sequencer sequencer(policy, *song, output);
        sequencer.start();
        for (int tick = 0; tick < 3000 && !HasFailure(); ++tick) {
          sequencer.tick();
          testing::check_sequencer(sequencer, report);
        }
        if (HasFailure()) {
          ADD_FAILURE() << "seed " << seed;
          return;
        }
      }
    }
  }
}

TEST(ModuleFuzz, SoundBlasterPlayerPlaysMalformedModulesInsideItsBlock) {
  const pc::testing::ScratchDirectory directory("qvn_module_fuzz");
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ModuleMaker maker(seed);
    ASSERT_TRUE(directory.write_file(kScratchFileName, maker.module())) << seed;
    pc::testing::ScriptedHost host;
    pc::Machine machine(host, pc::MachineConfig{0x0C00, 0xA000, directory.path()});
    pc::SoundBlaster card(machine, 0x220, 5, 1);
    struct NoFailure final : FailureExit {
      [[noreturn]] void fail() override { throw std::runtime_error("failure exit"); }
    } no_failure;
    SbPlayer player(machine, no_failure);
    machine.dos().resize(machine.dos().psp_segment(), kProgramParagraphs);
    machine.out8(0x21, 0x02);
    player.sb_load(kScratchFileName);
    player.sb_detect();
    player.sb_start();
    const uint16_t segment = player.module_segment();
    const uint8_t* block_start = machine.memory().at(segment);
    const uint8_t* block_end = block_start + *machine.dos().block_size(segment) * 16u;
    // At every tick, each channel that reads memory reads inside the block.
    struct Checker {
      const SbPlayer& player;
      const uint8_t* block_start;
      const uint8_t* block_end;
      int ticks = 0;
      void on_tick() {
        ++ticks;
        testing::check_mixer(player.mixer(), block_start, block_end, report);
      }
    } checker{player, block_start, block_end};
    player.hook.hook_routine = pc::member_routine<&Checker::on_tick>(&checker);
    player.hook.hook_enable = 1;
    machine.advance_to(machine.now() + 2 * pc::kPicosPerSecond);
    player.sb_stop();
    // The slowest tempo (F20h) still gives 12 ticks a second.
    EXPECT_GE(checker.ticks, 20) << seed;
    ASSERT_FALSE(HasFailure()) << seed;
  }
}

}  // namespace
}  // namespace intro

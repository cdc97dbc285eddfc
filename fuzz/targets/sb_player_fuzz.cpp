// The whole Sound Blaster player on the emulated machine with the input as
// the staged song module: load, detect the emulated card, start, half a
// second of virtual time, stop. At every player tick each mixer channel reads inside
// the module's memory block at a volume of 64 at most, and the ticks keep
// coming whatever the module holds.
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_directory.h"
#include "intro/music/sb_player.h"
#include "intro/music/testing/module_checks.h"
#include "intro/show/failure_exit.h"
#include "intro/show/program_constants.h"
#include "machine/machine.h"
#include "machine/pc_constants.h"
#include "machine/sound_blaster.h"
#include "machine/testing/scripted_host.h"

namespace {

constexpr pc::Picos kPlayTime = pc::kPicosPerSecond / 2;
// The slowest tempo (F20h) still gives 12 ticks a second.
constexpr int kFewestTicks = 5;

struct FailureTaken {};

class ThrowingFailureExit final : public intro::FailureExit {
 public:
  [[noreturn]] void fail() override { throw FailureTaken{}; }
};

class TickChecker {
 public:
  TickChecker(const intro::SbPlayer& player, const uint8_t* block_start, const uint8_t* block_end)
      : player_(player), block_start_(block_start), block_end_(block_end) {}

  void on_tick() {
    ++ticks;
    intro::testing::check_mixer(player_.mixer(), block_start_, block_end_,
                                [](const char* what) { fuzz::check(false, what); });
  }
  int ticks = 0;

 private:
  const intro::SbPlayer& player_;
  const uint8_t* block_start_;
  const uint8_t* block_end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_scratch_file(intro::kScratchFileName, data, size);
  pc::testing::ScriptedHost host;
  pc::Machine machine(host, pc::MachineConfig{0x0C00, 0xA000, fuzz::scratch_directory()});
  pc::SoundBlaster card(machine, 0x220, 5, 1);
  ThrowingFailureExit failure_exit;
  intro::SbPlayer player(machine, failure_exit);
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  // The driver's mask: only the keyboard line held.
  machine.out8(pc::kPicMasterMask, 0x02);
  try {
    player.sb_load(intro::kScratchFileName);
  } catch (const FailureTaken&) {
    // A module larger than the memory left: the program's failure exit.
    return 0;
  }
  player.sb_detect();
  fuzz::check(player.status == intro::SbPlayer::kStatusFound, "the emulated card was not found");
  player.sb_start();
  const uint16_t segment = player.module_segment();
  const uint8_t* block_start = machine.memory().at(segment);
  const std::optional<uint16_t> paragraphs = machine.dos().block_size(segment);
  fuzz::check(paragraphs.has_value(), "the module block is not a DOS block");
  TickChecker checker(player, block_start, block_start + *paragraphs * 16u);
  player.hook.hook_routine = pc::member_routine<&TickChecker::on_tick>(&checker);
  player.hook.hook_enable = 1;
  machine.advance_to(machine.now() + kPlayTime);
  player.sb_stop();
  fuzz::check(checker.ticks >= kFewestTicks, "the player's ticks stopped");
  return 0;
}

// The whole Gravis UltraSound player on the emulated machine and card with
// the input as the staged song module: start (samples uploaded to the card,
// patterns read), half a second of virtual time, stop. The player's ticks keep
// coming at 50 a second whatever the module holds, and a module that asks
// for more pattern memory than there is ends in the failure exit, undone.
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_directory.h"
#include "intro/music/gus_player.h"
#include "intro/show/failure_exit.h"
#include "intro/show/program_constants.h"
#include "machine/gf1.h"
#include "machine/machine.h"
#include "machine/testing/scripted_host.h"

namespace {

constexpr uint16_t kGusPort = 0x240;
constexpr pc::Picos kPlayTime = pc::kPicosPerSecond / 2;
// 49.9992 ticks a second, one of them run by the start itself; the last
// one may fall just past the half second.
constexpr int kFewestTicks = 24;

struct FailureTaken {};

// Undoes the player as the driver's failure exit does.
class StoppingFailureExit final : public intro::FailureExit {
 public:
  intro::GusPlayer* player = nullptr;
  [[noreturn]] void fail() override {
    player->gus_stop();
    throw FailureTaken{};
  }
};

struct TickCounter {
  int ticks = 0;
  void on_tick() { ++ticks; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_scratch_file(intro::kScratchFileName, data, size);
  pc::testing::ScriptedHost host;
  pc::MachineConfig config;
  config.dos_directory = fuzz::scratch_directory();
  pc::Machine machine(host, config);
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  pc::Gf1 card(machine, kGusPort);
  StoppingFailureExit failure_exit;
  intro::GusPlayer player(machine, failure_exit);
  failure_exit.player = &player;
  player.gus_port = kGusPort;
  TickCounter counter;
  player.hook.hook_routine = pc::member_routine<&TickCounter::on_tick>(&counter);
  player.hook.hook_enable = 1;
  try {
    player.gus_start();
  } catch (const FailureTaken&) {
    return 0;
  }
  machine.advance_to(machine.now() + kPlayTime);
  player.gus_stop();
  fuzz::check(counter.ticks >= kFewestTicks, "the player's ticks stopped");
  return 0;
}

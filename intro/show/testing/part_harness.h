// A visual part's surroundings for tests and preview tools: a machine on a
// scripted host, both players' tick hooks, a failure exit that ends the
// program through DOS with code 1 (pc::ProgramExit), and a stand-in player
// whose timer interrupt ticks one hook once per interrupt.
#pragma once

#include <cstdint>

#include "intro/show/failure_exit.h"
#include "intro/show/part.h"
#include "intro/show/tick_hook.h"
#include "machine/machine.h"
#include "machine/pc_constants.h"
#include "machine/testing/scripted_host.h"

namespace intro::testing {

class ExitThroughDos final : public FailureExit {
 public:
  explicit ExitThroughDos(pc::Machine& machine) : machine_(machine) {}
  [[noreturn]] void fail() override { machine_.dos().exit(1); }

 private:
  pc::Machine& machine_;
};

// The Gravis UltraSound player's timer divisor: 49.9992 ticks a second.
inline constexpr uint16_t kFiftyHertz = 23864;

struct PartHarness {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  TickHook gus;
  TickHook sb;
  TickHooks hooks{machine, gus, sb};
  ExitThroughDos failure{machine};
  TickHook* ticking = &gus;

  PartContext context() { return {machine, hooks, failure}; }

  // Timer channel 0 at `divisor` (0 = 65,536), each interrupt one call of
  // `hook` and an end of interrupt, as a player's timer does.
  void start_ticks(uint16_t divisor, TickHook& hook) {
    ticking = &hook;
    machine.set_vector(pc::kTimerVector, pc::member_routine<&PartHarness::timer_interrupt>(this));
    machine.out8(pc::kPitCommand, pc::kPitChannel0Mode3);
    machine.out8(pc::kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
    machine.out8(pc::kPitChannel0, static_cast<uint8_t>(divisor >> 8));
  }
  void start_ticks(uint16_t divisor = kFiftyHertz) { start_ticks(divisor, gus); }

 private:
  void timer_interrupt() {
    ticking->tick();
    machine.out8(pc::kPicMasterCommand, pc::kEndOfInterrupt);
  }
};

}  // namespace intro::testing

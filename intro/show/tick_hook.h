// The tick hook: the one channel from the music to the pictures. Each player
// carries one in its data; a visual part puts its tick routine into both, and
// the running player calls it once per player tick from its timer interrupt,
// before that tick's sequencer step.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "machine/routine.h"

namespace intro {

struct TickHook {
  // 0 = disabled; any other value = enabled. Parts write 1.
  uint16_t hook_enable = 0;
  // Meaningful only while hook_enable is nonzero.
  pc::Routine hook_routine;
  // Calls made so far (the players' ticks that found the hook enabled).
  uint32_t calls = 0;

  // Called by the player once per tick, inside its timer interrupt.
  void tick() {
    if (hook_enable == 0) return;
    ++calls;
    hook_routine();
  }
};

// Both players' hooks, as every part that installs a routine writes them:
// the Gravis UltraSound player's first, then the Sound Blaster player's, with
// interrupts disabled so that no player sees half of a change.
class TickHooks {
 public:
  TickHooks(pc::Machine& machine, TickHook& gus, TickHook& sb)
      : machine_(machine), gus_(gus), sb_(sb) {}

  void install(pc::Routine routine) {
    machine_.cli();
    gus_.hook_routine = routine;
    gus_.hook_enable = 1;
    sb_.hook_routine = routine;
    sb_.hook_enable = 1;
    machine_.sti();
  }
  // hook_routine is left as it was.
  void remove() {
    machine_.cli();
    gus_.hook_enable = 0;
    sb_.hook_enable = 0;
    machine_.sti();
  }
  // The driver's clear before any player starts.
  void clear_enables() {
    gus_.hook_enable = 0;
    sb_.hook_enable = 0;
  }

 private:
  pc::Machine& machine_;
  TickHook& gus_;
  TickHook& sb_;
};

}  // namespace intro

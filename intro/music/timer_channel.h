// Timer channel 0, as both players program it: with interrupts disabled,
// command 36h (mode 3, low byte then high byte) and the divisor (0 stands
// for 65,536).
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "machine/pc_constants.h"

namespace intro {

inline void program_timer_channel0(pc::Machine& machine, uint16_t divisor) {
  machine.cli();
  machine.out8(pc::kPitCommand, pc::kPitChannel0Mode3);
  machine.out8(pc::kPitChannel0, static_cast<uint8_t>(divisor));
  machine.out8(pc::kPitChannel0, static_cast<uint8_t>(divisor >> 8));
  machine.sti();
}

}  // namespace intro

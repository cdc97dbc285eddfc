// Timer channel 0, as both players program it: with interrupts disabled,
// command 36h (mode 3, low byte then high byte) and the divisor (0 stands
// for 65,536).
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace intro {

inline void program_timer_channel0(pc::Machine& machine, uint16_t divisor) {
  constexpr uint16_t kCommandPort = 0x43;
  constexpr uint16_t kChannel0Port = 0x40;
  constexpr uint8_t kChannel0Mode3 = 0x36;
  machine.cli();
  machine.out8(kCommandPort, kChannel0Mode3);
  machine.out8(kChannel0Port, static_cast<uint8_t>(divisor));
  machine.out8(kChannel0Port, static_cast<uint8_t>(divisor >> 8));
  machine.sti();
}

}  // namespace intro

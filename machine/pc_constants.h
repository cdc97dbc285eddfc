// The standard PC's numbers that programs and the machine share: the ports of
// the interrupt controllers and of the interval timer, their commands, and the
// interrupt vectors the BIOS gives the IRQ lines.
#pragma once

#include <cstdint>

namespace pc {

// 8259 interrupt controllers: the master serves IRQ 0-7, the slave IRQ 8-15
// through the master's IRQ 2.
inline constexpr uint16_t kPicMasterCommand = 0x20;
inline constexpr uint16_t kPicMasterMask = 0x21;  // bit n set masks IRQ n
inline constexpr uint16_t kPicSlaveCommand = 0xA0;
inline constexpr uint16_t kPicSlaveMask = 0xA1;
// The non-specific end of interrupt, written to a command port: ends the
// highest-priority IRQ in service.
inline constexpr uint8_t kEndOfInterrupt = 0x20;

// 8253/8254 interval timer: channel 0 drives IRQ 0.
inline constexpr uint16_t kPitChannel0 = 0x40;
inline constexpr uint16_t kPitCommand = 0x43;
// Channel 0, low byte then high byte, mode 3 (square wave), binary.
inline constexpr uint8_t kPitChannel0Mode3 = 0x36;

// The vector of IRQ `irq` (0 to 15) as the BIOS sets the controllers up:
// 08h-0Fh for the master's lines, 70h-77h for the slave's.
constexpr uint8_t irq_vector(int irq) {
  return static_cast<uint8_t>(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
}
inline constexpr int kTimerIrq = 0;
inline constexpr uint8_t kTimerVector = irq_vector(kTimerIrq);

}  // namespace pc

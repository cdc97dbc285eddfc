#include "machine/pit.h"

#include "machine/pc_constants.h"

namespace pc {

uint8_t Pit::in8(uint16_t port) {
  (void)port;
  // Counter read-back is not modelled: every read gives FFh.
  return 0xFF;
}

void Pit::out8(uint16_t port, uint8_t value) {
  if (port == kPitCommand) {
    // Only channel 0 with low-then-high access is wired; a command for it
    // starts a new divisor load.
    if ((value & 0xC0) == 0x00 && (value & 0x30) == 0x30) awaiting_high_byte_ = false;
    return;
  }
  if (port != kPitChannel0) return;
  if (!awaiting_high_byte_) {
    low_byte_ = value;
    awaiting_high_byte_ = true;
    return;
  }
  awaiting_high_byte_ = false;
  const uint32_t divisor = static_cast<uint32_t>(low_byte_ | value << 8);
  restart(divisor == 0 ? 65536 : divisor);
}

void Pit::restart(uint32_t divisor) {
  divisor_ = divisor;
  epoch_ = now_;
  const Picos period_scaled = static_cast<Picos>(divisor) * kPicosPerSecond;
  period_whole_ = period_scaled / kInputHz;
  period_rest_ = period_scaled % kInputHz;
  next_offset_whole_ = period_whole_;
  next_offset_rest_ = period_rest_;
  next_due_ = epoch_ + next_offset_whole_;
}

Picos Pit::next_event() const { return next_due_; }

void Pit::fire(Picos now) {
  (void)now;
  next_offset_whole_ += period_whole_;
  next_offset_rest_ += period_rest_;
  if (next_offset_rest_ >= kInputHz) {
    next_offset_rest_ -= kInputHz;
    ++next_offset_whole_;
  }
  next_due_ = epoch_ + next_offset_whole_;
  pic_.request(kTimerIrq);
}

}  // namespace pc

// Channel 0 of the 8253/8254 interval timer, the one wired to IRQ 0. It is
// programmed with command 36h (channel 0, low byte then high byte, mode 3)
// and a 16-bit divisor, 0 meaning 65,536; it interrupts at 1,193,182 /
// divisor Hz from the moment the divisor's high byte is written.
#pragma once

#include <cstdint>

#include "machine/device.h"
#include "machine/pic.h"

namespace pc {

class Pit final : public IoDevice, public TimedDevice {
 public:
  static constexpr int64_t kInputHz = 1'193'182;

  Pit(Pic& pic, const Picos& now) : pic_(pic), now_(now) { restart(divisor_); }

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  Picos next_event() const override;
  void fire(Picos now) override;
  bool follows_time() const override { return false; }

  // The divisor in force, 1 to 65,536.
  uint32_t divisor() const { return divisor_; }
  double rate_hz() const { return static_cast<double>(kInputHz) / divisor_; }

 private:
  void restart(uint32_t divisor);

  Pic& pic_;
  const Picos& now_;
  uint32_t divisor_ = 65536;
  Picos epoch_ = 0;
  // Interrupt n comes n x divisor x 10^12 / kInputHz picoseconds after the
  // epoch, rounded down. The next one's offset is kept as a whole part and
  // a remainder (in 1/kInputHz picoseconds) and stepped by the period's, so
  // that every moment stays exact without a wide division.
  Picos period_whole_ = 0;
  int64_t period_rest_ = 0;
  Picos next_offset_whole_ = 0;
  int64_t next_offset_rest_ = 0;
  Picos next_due_ = kNever;
  bool awaiting_high_byte_ = false;
  uint8_t low_byte_ = 0;
};

}  // namespace pc

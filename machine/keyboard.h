// The keyboard controller's data port: 60h holds the last set-1 scan code the
// keyboard sent (a make code, or a break code = make | 80h); each byte raises
// IRQ 1. Reading the port again gives the same byte.
#pragma once

#include <cstdint>

#include "machine/device.h"
#include "machine/pic.h"

namespace pc {

class Keyboard final : public IoDevice {
 public:
  explicit Keyboard(Pic& pic) : pic_(pic) {}

  uint8_t in8(uint16_t port) override { return port == 0x60 ? data_ : 0xFF; }
  void out8(uint16_t port, uint8_t value) override { (void)port, (void)value; }

  void receive(uint8_t scan_code) {
    data_ = scan_code;
    pic_.request(1);
  }

 private:
  Pic& pic_;
  uint8_t data_ = 0;
};

}  // namespace pc

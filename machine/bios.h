// The BIOS services this machine offers: video mode set (INT 10h, 00h), the
// keyboard buffer with key wait and key test (INT 16h, 00h and 01h), and the
// interrupt handlers it installs at power-on: the timer (IRQ 0, counting the
// clock ticks at 0040:006Ch), the keyboard (IRQ 1, turning make codes into
// buffered keys) and default handlers for the other lines.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

class Machine;

class Bios {
 public:
  // Keys that the BIOS keyboard buffer holds at most.
  static constexpr int kKeyBufferSize = 15;

  explicit Bios(Machine& machine) : machine_(machine) {}
  void power_on();

  // INT 10h function 00h.
  void set_video_mode(uint8_t mode);
  // INT 16h function 00h: waits for a key; scan code in the high byte, the
  // character in the low byte. With the buffer empty it takes the next
  // character typed at the host's console (throws InputEnded when there is
  // none). Waiting for a key does not advance virtual time.
  uint16_t read_key();
  // INT 16h function 01h: the next key without taking it.
  std::optional<uint16_t> peek_key() const;
  void flush_keys() { buffer_.clear(); }
  // Puts a key into the buffer, as a character typed at the console arrives.
  void stuff_key(uint16_t key);
  // The BIOS clock: timer ticks counted since power-on (0040:006Ch).
  uint32_t clock_ticks() const;

  // The BIOS key for a character typed at a console (scan code of its key on
  // a US keyboard, and the character).
  static uint16_t key_for_character(uint8_t character);

 private:
  void timer_interrupt();
  void keyboard_interrupt();
  void default_interrupt();
  void default_slave_interrupt();

  Machine& machine_;
  std::deque<uint16_t> buffer_;
  bool shift_ = false;
};

}  // namespace pc

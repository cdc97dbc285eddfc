/*
 * Keys reach the program through one bounded queue with two sources: the keyboard interrupt adds
 * what port 60h reports, and a key read that finds the queue empty takes a character from the
 * host's console and converts it to the same scan-and-character word. The clock lives in the
 * machine's own memory, where the timer interrupt advances it. Power-on puts these handlers into
 * the vectors.
 */
#include "machine/bios.h"

#include "machine/machine.h"
#include "machine/pc_constants.h"

namespace pc {

namespace {
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kClockTicksOffset = 0x006C;

// Set-1 make codes 00h to 39h and the characters of their keys, unshifted and
// with shift, on a US keyboard.
constexpr char kUnshifted[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
constexpr int kMappedScanCodes = sizeof(kUnshifted) - 1;
static_assert(sizeof(kUnshifted) == sizeof(kShifted));
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kRightShift = 0x36;
}  // namespace

void Bios::power_on() {
  for (int irq = 0; irq < 16; ++irq) {
    machine_.set_vector(irq_vector(irq),
                        irq < 8 ? member_routine<&Bios::default_interrupt>(this)
                                : member_routine<&Bios::default_slave_interrupt>(this));
  }
  // These two replace defaults that the loop has just set, so they have to come after it.
  machine_.set_vector(kTimerVector, member_routine<&Bios::timer_interrupt>(this));
  machine_.set_vector(0x09, member_routine<&Bios::keyboard_interrupt>(this));
}

void Bios::set_video_mode(uint8_t mode) { machine_.vga().set_mode(mode); }

uint16_t Bios::read_key() {
  while (buffer_.empty()) {
    const std::optional<uint8_t> typed = machine_.host().console_read();
    machine_.check_stop();
    if (!typed) throw InputEnded{};
    stuff_key(key_for_character(*typed));
  }
  const uint16_t key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::optional<uint16_t> Bios::peek_key() const {
  if (buffer_.empty()) return std::nullopt;
  return buffer_.front();
}

void Bios::stuff_key(uint16_t key) {
  // With 15 keys waiting the new one is dropped and the older ones stay.
  if (static_cast<int>(buffer_.size()) < kKeyBufferSize) buffer_.push_back(key);
}

uint32_t Bios::clock_ticks() const {
  const Memory& memory = machine_.memory();
  return static_cast<uint32_t>(memory.read16(kBiosDataSegment, kClockTicksOffset)) |
         static_cast<uint32_t>(memory.read16(kBiosDataSegment, kClockTicksOffset + 2)) << 16;
}

uint16_t Bios::key_for_character(uint8_t character) {
  // The first match in scan order wins: '*' is found shifted at 09h, ahead of its own key at 37h,
  // and gives 092Ah. 'A' gives 1E41h. A character on no key gets scan code 0.
  for (int scan = 1; scan < kMappedScanCodes; ++scan) {
    if (static_cast<uint8_t>(kUnshifted[scan]) == character ||
        static_cast<uint8_t>(kShifted[scan]) == character) {
      return static_cast<uint16_t>(scan << 8 | character);
    }
  }
  // The tables hold only a carriage return for Enter, so a line feed from the console is turned
  // into that key.
  if (character == '\n') return 0x1C0D;
  return character;
}

void Bios::timer_interrupt() {
  Memory& memory = machine_.memory();
  // Added in 32 bits, so that FFFFh in the low word carries into the high one.
  const uint32_t ticks = clock_ticks() + 1;
  memory.write16(kBiosDataSegment, kClockTicksOffset, static_cast<uint16_t>(ticks));
  memory.write16(kBiosDataSegment, kClockTicksOffset + 2, static_cast<uint16_t>(ticks >> 16));
  machine_.out8(kPicMasterCommand, kEndOfInterrupt);
}

void Bios::keyboard_interrupt() {
  const uint8_t scan = machine_.in8(0x60);
  const uint8_t make = scan & 0x7F;
  const bool released = (scan & 0x80) != 0;
  if (make == kLeftShift || make == kRightShift) {
    shift_ = !released;
  } else if (!released) {
    // A make code past the tables, such as 3Bh, still queues a key, with character 0: 3B00h.
    const char character = make < kMappedScanCodes ? (shift_ ? kShifted : kUnshifted)[make] : '\0';
    stuff_key(static_cast<uint16_t>(make << 8 | static_cast<uint8_t>(character)));
  }
  machine_.out8(kPicMasterCommand, kEndOfInterrupt);
}

void Bios::default_interrupt() {
  // The BIOS answers a stray hardware interrupt with an end-of-interrupt.
  machine_.out8(kPicMasterCommand, kEndOfInterrupt);
}

void Bios::default_slave_interrupt() {
  // A line of the slave is in service at both controllers.
  machine_.out8(kPicSlaveCommand, kEndOfInterrupt);
  machine_.out8(kPicMasterCommand, kEndOfInterrupt);
}

}  // namespace pc

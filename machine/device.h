// The two faces a device of the machine can have: I/O ports, and a place on the
// virtual time line.
#pragma once

#include <cstdint>
#include <type_traits>

#include "machine/time.h"

namespace pc {

// The number behind a named port or register.
template <typename Name>
constexpr std::underlying_type_t<Name> number_of(Name name) {
  return static_cast<std::underlying_type_t<Name>>(name);
}

// An index port and the data port after it over a file of byte registers,
// some of them plain: writing a plain register changes nothing but its byte.
// The machine stores a word written to the index port (the index, then the
// data) itself when it selects a plain register, without calling the device.
struct IndexedRegisters {
  uint8_t* index = nullptr;
  uint8_t* file = nullptr;
  uint8_t select_mask = 0;  // the index bits that pick a register of the file
  uint32_t plain = 0;       // bit r set: register r is plain
};

// A device reached through I/O ports. A port where no device sits reads FFh and
// ignores writes (open bus).
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;
  // A word access is two byte accesses, low byte at the port, high byte at
  // the next, unless the device decodes words itself.
  virtual uint16_t in16(uint16_t port) {
    const uint8_t low = in8(port);
    return static_cast<uint16_t>(low | in8(static_cast<uint16_t>(port + 1)) << 8);
  }
  virtual void out16(uint16_t port, uint16_t value) {
    out8(port, static_cast<uint8_t>(value));
    out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
  // A port whose value changes with time alone, such as a status that a
  // program reads in a loop until it changes. Reading a port costs no time,
  // so a poll of such a port waits for its next change: the machine lets
  // time run on to next_change() when the program keeps reading it at one
  // moment. Asked once, when the port is attached.
  virtual bool polled(uint16_t port) const {
    (void)port;
    return false;
  }
  // For a polled port: the first moment after `now` at which its value
  // changes.
  virtual Picos next_change(uint16_t port, Picos now) const {
    (void)port;
    return now;
  }
  // The register pair whose index port `port` is, if any. Asked once, when
  // the port is attached; the registers stay where they are while attached.
  virtual const IndexedRegisters* indexed_registers(uint16_t port) const {
    (void)port;
    return nullptr;
  }
};

// A device with its own clock. Before the machine delivers an event at time t
// (of any device) every timed device is brought up to t with sync(), so a
// sound card has played every sample before t from the memory as it was
// then. A device whose output depends on its registers syncs itself to
// Machine::now() on its own port accesses.
class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  // The time of this device's next event, or kNever.
  virtual Picos next_event() const { return kNever; }
  // Called at next_event(); the device raises its interrupt or does its work.
  virtual void fire(Picos now) { (void)now; }
  // Catch up with the time line: produce output up to `now`.
  virtual void sync(Picos now) { (void)now; }
  // Whether sync() has work to do. A device whose state changes only at its
  // own events says no and is never synced. Asked once, when it is added.
  virtual bool follows_time() const { return true; }
};

}  // namespace pc

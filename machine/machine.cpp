#include "machine/machine.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

Machine::Machine(Host& host, const MachineConfig& config)
    : host_(host),
      ports_(65536),
      pic_(),
      pit_(pic_, now_),
      dma_(memory_),
      keyboard_(pic_),
      vga_(now_),
      bios_(*this),
      dos_(*this, config) {
  pic_.set_written(member_routine<&Machine::deliver_interrupts>(this));
  attach_ports(0x00, 0x0F, &dma_);
  attach_ports(0x81, 0x87, &dma_);
  attach_ports(kPicMasterCommand, kPicMasterMask, &pic_);
  attach_ports(kPicSlaveCommand, kPicSlaveMask, &pic_);
  attach_ports(kPitChannel0, kPitCommand, &pit_);
  attach_ports(0x60, 0x60, &keyboard_);
  attach_ports(0x3C0, 0x3DF, &vga_);
  add_timed(&pit_);
  add_timed(&vga_);
  bios_.power_on();
}

void Machine::attach_ports(uint16_t first, uint16_t last, IoDevice* device) {
  for (uint32_t port = first; port <= last; ++port) {
    const auto number = static_cast<uint16_t>(port);
    if (device == nullptr) {
      ports_[port] = {};
      continue;
    }
    PortSlot& slot = ports_[port];
    slot = {.device = device, .polled = device->polled(number)};
    if (const IndexedRegisters* const pair = device->indexed_registers(number)) {
      slot.index = pair->index;
      slot.file = pair->file;
      slot.plain = pair->plain;
      slot.select_mask = pair->select_mask;
    }
  }
}

void Machine::detach_ports(uint16_t first, uint16_t last) { attach_ports(first, last, nullptr); }

void Machine::add_timed(TimedDevice* device) {
  if (timed_.size() == kMaxTimedDevices) throw std::length_error("too many timed devices");
  timed_.push_back(device);
  if (device->follows_time()) synced_.push_back(device);
}

void Machine::remove_timed(TimedDevice* device) {
  timed_.erase(std::remove(timed_.begin(), timed_.end(), device), timed_.end());
  synced_.erase(std::remove(synced_.begin(), synced_.end(), device), synced_.end());
}

uint8_t Machine::in8(uint16_t port) {
  if (ports_[port].polled) wait_for_change(*ports_[port].device, port);
  IoDevice* const device = ports_[port].device;
  return device != nullptr ? device->in8(port) : 0xFF;
}

void Machine::wait_for_change(IoDevice& device, uint16_t port) {
  // Reading costs no time, so a wait loop would spin at one moment. Two
  // reads at one moment are the last test of one wait loop and the first of
  // the next; a third means the program is polling, and time runs on to the
  // moment the port changes.
  if (last_poll_ != now_ || last_polled_port_ != port) {
    last_poll_ = now_;
    last_polled_port_ = port;
    polls_at_moment_ = 0;
  }
  if (++polls_at_moment_ > 2) {
    advance_to(device.next_change(port, now_));
    last_poll_ = now_;
    polls_at_moment_ = 1;
  }
}

void Machine::out8(uint16_t port, uint8_t value) {
  IoDevice* const device = ports_[port].device;
  if (device != nullptr) device->out8(port, value);
}

uint16_t Machine::in16(uint16_t port) {
  IoDevice* const device = ports_[port].device;
  if (device == nullptr) return 0xFFFF;
  return device->in16(port);
}

void Machine::sti() {
  interrupts_enabled_ = true;
  deliver_interrupts();
}

void Machine::software_interrupt(uint8_t number) {
  const bool was_enabled = interrupts_enabled_;
  interrupts_enabled_ = false;
  const Routine handler = vectors_[number];
  if (handler) handler();
  interrupts_enabled_ = was_enabled;
  deliver_interrupts();
}

void Machine::raise_irq(int irq) {
  pic_.request(irq);
  deliver_interrupts();
}

void Machine::deliver_interrupts() {
  // A handler runs with interrupts disabled; anything it raises waits for
  // the flag to come back on when it returns.
  if (delivering_ || !interrupts_enabled_ || !pic_.requesting()) return;
  struct Delivering {
    bool& flag;
    explicit Delivering(bool& f) : flag(f) { flag = true; }
    ~Delivering() { flag = false; }
  } delivering(delivering_);
  while (interrupts_enabled_) {
    const int irq = pic_.deliverable();
    if (irq == Pic::kNone) break;
    pic_.acknowledge(irq);
    interrupts_enabled_ = false;
    const Routine handler = vectors_[irq_vector(irq)];
    if (handler) handler();
    interrupts_enabled_ = true;
  }
}

Picos Machine::next_event_time() const {
  Picos next = kNever;
  for (const TimedDevice* device : timed_) next = std::min(next, device->next_event());
  return next;
}

void Machine::sync_devices(Picos now) {
  for (TimedDevice* device : synced_) device->sync(now);
}

void Machine::advance_to(Picos target) { run_events(target, next_event_time()); }

void Machine::idle() {
  const Picos next = next_event_time();
  run_events(next == kNever ? now_ : next, next);
}

void Machine::run_events(Picos target, Picos next) {
  // Whether every device has been brought up to now_ since time last moved.
  bool synced = false;
  while (next <= target && next != kNever) {
    now_ = std::max(now_, next);
    sync_devices(now_);
    synced = true;
    // Several devices may fall due at once; each fires in its turn. The list
    // is copied because a handler may plug a device in or out.
    std::array<TimedDevice*, kMaxTimedDevices> due;
    const auto due_end = std::copy(timed_.begin(), timed_.end(), due.begin());
    for (auto device = due.begin(); device != due_end; ++device) {
      if ((*device)->next_event() <= now_) (*device)->fire(now_);
    }
    deliver_interrupts();
    next = next_event_time();
  }
  if (target > now_) {
    now_ = target;
    synced = false;
  }
  if (!synced) sync_devices(now_);
  host_.time_advanced(now_);
  deliver_interrupts();
  check_stop();
}

void Machine::key_event(uint8_t scan_code) {
  keyboard_.receive(scan_code);
  deliver_interrupts();
}

void Machine::request_stop(int code) {
  stop_requested_ = true;
  stop_code_ = code;
}

void Machine::check_stop() {
  // Thrown once: the program's own shutdown runs on after it.
  if (!stop_requested_) return;
  stop_requested_ = false;
  throw HostStop{stop_code_};
}

}  // namespace pc

#include "machine/pic.h"

#include <bit>

namespace pc {

namespace {
// Lowest set bit, or 8 when none is set.
int lowest_bit(uint8_t bits) { return std::countr_zero(bits); }
}  // namespace

uint8_t Pic::in8(uint16_t port) {
  switch (port) {
    case kPicMasterMask: return mask_[0];
    case kPicSlaveMask: return mask_[1];
    // Command port reads give the request register (the BIOS default).
    case kPicMasterCommand: return request_[0];
    case kPicSlaveCommand: return request_[1];
    default: return 0xFF;
  }
}

void Pic::out8(uint16_t port, uint8_t value) {
  switch (port) {
    case kPicMasterMask: mask_[0] = value; break;
    case kPicSlaveMask: mask_[1] = value; break;
    case kPicMasterCommand:
    case kPicSlaveCommand:
      // Only the non-specific end-of-interrupt is used by DOS programs of this
      // kind; other command words are accepted and change nothing.
      if (value == kEndOfInterrupt) end_of_interrupt(port == kPicMasterCommand ? 0 : 1);
      break;
    default: break;
  }
  if (written_) written_();
}

void Pic::request(int irq) {
  const int controller = irq < 8 ? 0 : 1;
  request_[controller] = static_cast<uint8_t>(request_[controller] | 1u << (irq & 7));
  if (controller == 1) request_[0] |= 1u << 2;
}

int Pic::deliverable() const {
  // Fully nested mode: a request interrupts only if its priority is above
  // every IRQ in service on its controller.
  const int master_served = lowest_bit(service_[0]);
  const int master_line = lowest_bit(static_cast<uint8_t>(request_[0] & ~mask_[0]));
  if (master_line >= master_served || master_line == 8) return kNone;
  if (master_line != 2) return master_line;
  const int slave_served = lowest_bit(service_[1]);
  const int slave_line = lowest_bit(static_cast<uint8_t>(request_[1] & ~mask_[1]));
  if (slave_line >= slave_served || slave_line == 8) return kNone;
  return 8 + slave_line;
}

void Pic::acknowledge(int irq) {
  if (irq >= 8) {
    request_[1] = static_cast<uint8_t>(request_[1] & ~(1u << (irq - 8)));
    service_[1] = static_cast<uint8_t>(service_[1] | 1u << (irq - 8));
    if (request_[1] == 0) request_[0] = static_cast<uint8_t>(request_[0] & ~(1u << 2));
    irq = 2;
  }
  request_[0] = static_cast<uint8_t>(request_[0] & ~(1u << irq));
  service_[0] = static_cast<uint8_t>(service_[0] | 1u << irq);
}

void Pic::end_of_interrupt(int controller) {
  // Clears the highest-priority IRQ in service; ignored when none is.
  const int line = lowest_bit(service_[controller]);
  if (line < 8) service_[controller] = static_cast<uint8_t>(service_[controller] & ~(1u << line));
}

}  // namespace pc

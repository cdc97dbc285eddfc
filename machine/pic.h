// The two 8259 interrupt controllers as a PC programs them after the BIOS has
// set them up: master IRQ 0-7 on vectors 08h-0Fh, slave IRQ 8-15 on 70h-77h,
// cascaded on IRQ 2, fully nested priority (IRQ 0 highest), non-specific
// end-of-interrupt.
#pragma once

#include <cstdint>

#include "machine/device.h"
#include "machine/pc_constants.h"
#include "machine/routine.h"

namespace pc {

class Pic final : public IoDevice {
 public:
  // Masks as DOS leaves them: timer, keyboard, cascade and floppy open.
  static constexpr uint8_t kBootMasterMask = 0xB8;
  static constexpr uint8_t kBootSlaveMask = 0x8F;

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  // Called after every write to the controllers' ports: a new mask or an
  // end of interrupt may let a pending request through.
  void set_written(Routine written) { written_ = written; }

  // An edge on IRQ line `irq` (0 to 15): the request stays pending until it is
  // delivered, however long it is masked.
  void request(int irq);
  // The highest-priority request that may interrupt now (unmasked and above
  // every IRQ in service), or kNone. A plain number: an optional returned
  // through memory costs a stalled load on every delivery check.
  static constexpr int kNone = -1;
  int deliverable() const;
  // Whether any unmasked request is pending (the slave's reach the master
  // through IRQ 2): the quick test before deliverable().
  bool requesting() const { return (request_[0] & ~mask_[0]) != 0; }
  // The processor takes IRQ `irq`: it moves from pending to in service.
  void acknowledge(int irq);

  uint8_t master_mask() const { return mask_[0]; }
  uint8_t slave_mask() const { return mask_[1]; }
  uint8_t pending(int controller) const { return request_[controller]; }
  uint8_t in_service(int controller) const { return service_[controller]; }

 private:
  void end_of_interrupt(int controller);

  uint8_t mask_[2] = {kBootMasterMask, kBootSlaveMask};
  uint8_t request_[2] = {0, 0};
  uint8_t service_[2] = {0, 0};
  Routine written_;
};

}  // namespace pc

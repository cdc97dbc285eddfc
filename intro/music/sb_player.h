// The music player for a Sound Blaster: the song's four channels are mixed in
// software, eight samples per timer interrupt, into a 1024-byte buffer that
// the card plays by DMA; the card's end-of-block interrupt wakes the mixer.
#pragma once

#include <cstdint>

#include "intro/driver/failure_exit.h"
#include "intro/driver/tick_hook.h"
#include "machine/machine.h"

namespace intro {

class SbPlayer {
 public:
  SbPlayer(pc::Machine& machine, FailureExit& failure_exit)
      : machine_(machine), failure_exit_(failure_exit) {}

  // Settings written by the driver.
  uint16_t sb_irq = 5;
  uint16_t sb_dma = 1;
  uint16_t sb_rate_index = 2;
  // 0 = DSP found; 1 = no DSP answered; 3 = opening the module file failed.
  uint8_t status = 0;
  TickHook hook;

  void sb_load(const char* file_name);
  void sb_detect();
  void sb_start();
  void sb_stop();

 private:
  pc::Machine& machine_;
  FailureExit& failure_exit_;
};

}  // namespace intro

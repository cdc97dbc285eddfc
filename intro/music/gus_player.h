// The music player for a Gravis UltraSound: the samples go into the card's
// memory once, the sequencer runs from the timer interrupt at 49.9992 Hz, and
// its events become register writes on GF1 voices 0 to 3.
#pragma once

#include <cstdint>

#include "intro/driver/failure_exit.h"
#include "intro/driver/tick_hook.h"
#include "machine/machine.h"

namespace intro {

class GusPlayer {
 public:
  GusPlayer(pc::Machine& machine, FailureExit& failure_exit)
      : machine_(machine), failure_exit_(failure_exit) {}

  // Setting: the card's base port, 210h to 270h.
  uint16_t gus_port = 0x240;
  TickHook hook;

  // Loads "distort.tbm", sets up the card, installs the timer and plays the
  // first row before it returns.
  void gus_start();
  // Restores the timer, silences the voices, frees the pattern memory.
  void gus_stop();

 private:
  pc::Machine& machine_;
  FailureExit& failure_exit_;
};

}  // namespace intro

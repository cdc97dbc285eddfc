// A visual part of the show as the driver sees it: one entry that returns
// when the part is finished, and the ticks it took in from the players. The
// driver walks the parts in the show's order from its table; what a part
// draws and how stays behind its own folder.
#pragma once

#include <cstdint>
#include <memory>

#include "intro/show/failure_exit.h"
#include "intro/show/tick_hook.h"
#include "machine/machine.h"

namespace intro {

// What a visual part is given: the machine it draws on, both tick hooks, and
// the program's failure exit for what it cannot do without.
struct PartContext {
  pc::Machine& machine;
  TickHooks& hooks;
  FailureExit& failure;
};

class Part {
 public:
  virtual ~Part() = default;
  // The part's entry: returns when the part is finished.
  virtual void run() = 0;
  // Player ticks that the part took in through its tick routine (the path
  // steps or script entries they moved it on; 0 for a part without one).
  virtual uint32_t ticks_seen() const = 0;
};

using PartFactory = std::unique_ptr<Part> (*)(const PartContext& context);

}  // namespace intro

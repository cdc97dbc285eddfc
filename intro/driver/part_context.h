// What a visual part is given: the machine it draws on and both tick hooks.
#pragma once

#include "intro/driver/tick_hook.h"
#include "machine/machine.h"

namespace intro {

struct PartContext {
  pc::Machine& machine;
  TickHooks& hooks;
};

}  // namespace intro

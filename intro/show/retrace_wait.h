// The waits for the vertical retrace that the driver and the parts pace
// themselves by: polls of input status bit 3 (port 3DAh).
#pragma once

#include "machine/machine.h"

namespace intro {

// The `start wait` returns at the start of the next retrace: while the bit
// is set, then until it is set.
void start_wait(pc::Machine& machine);
// The `end wait` returns at the end of a retrace: until set, then while set.
void end_wait(pc::Machine& machine);

}  // namespace intro

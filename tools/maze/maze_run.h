// The real maze part run for the previews and figures: on a machine left
// as the show leaves it for the part (the program's memory taken, the
// unchained mode of the city set), with 50 Hz ticks and `monitor` watching
// every retrace.
#pragma once

#include "machine/machine.h"

namespace maze_tool {

// As the city leaves the machine for the maze: the program's memory block
// shrunk to its size, the unchained layout.
void as_after_the_city(pc::Machine& machine);

// Runs the part to its end.
void run_maze(pc::Vga::Monitor& monitor);

}  // namespace maze_tool

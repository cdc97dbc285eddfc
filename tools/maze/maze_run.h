// The real maze part run for the previews and figures: on a machine left
// as the show leaves it for the part (the program's memory taken, the
// unchained mode of the city set), with 50 Hz ticks and `monitor` watching
// every retrace.
#pragma once

#include <cstdint>

#include "machine/vga.h"

namespace maze_tool {

struct MazeRun {
  uint32_t frames = 0;
  uint16_t script_index = 0;
};

MazeRun run_maze(pc::Vga::Monitor& monitor);

}  // namespace maze_tool

#include "tools/maze/maze_run.h"

#include "intro/parts/common/unchained_pages.h"
#include "intro/parts/maze/maze_part.h"
#include "intro/show/program_constants.h"
#include "intro/show/testing/part_harness.h"

namespace maze_tool {

MazeRun run_maze(pc::Vga::Monitor& monitor) {
  intro::testing::PartHarness harness;
  pc::Machine& machine = harness.machine;
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  machine.bios().set_video_mode(0x13);
  intro::UnchainedPages(machine).switch_from_mode13();
  harness.start_ticks();
  machine.vga().set_monitor(&monitor);
  intro::maze::Maze maze(harness.context());
  maze.run();
  machine.vga().set_monitor(nullptr);
  return {maze.frames(), maze.script_index()};
}

}  // namespace maze_tool

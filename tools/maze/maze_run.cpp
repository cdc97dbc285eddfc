/*
 * Puts a machine into the state the maze part starts from, then plays the part there while the
 * caller's monitor watches.
 */
#include "tools/maze/maze_run.h"

#include "intro/parts/common/unchained_pages.h"
#include "intro/parts/maze/maze.h"
#include "intro/show/program_constants.h"
#include "intro/show/testing/part_harness.h"

namespace maze_tool {

void as_after_the_city(pc::Machine& machine) {
  machine.dos().resize(machine.dos().psp_segment(), intro::kProgramParagraphs);
  machine.bios().set_video_mode(0x13);
  intro::UnchainedPages(machine).switch_from_mode13();
}

void run_maze(pc::Vga::Monitor& monitor) {
  intro::testing::PartHarness harness;
  as_after_the_city(harness.machine);
  harness.start_ticks();
  // Attached only after the mode changes, so the monitor is not called during the setup.
  harness.machine.vga().set_monitor(&monitor);
  const auto maze = intro::maze::make_part(harness.context());
  maze->run();
  harness.machine.vga().set_monitor(nullptr);
}

}  // namespace maze_tool

// The maze part on the machine: start-up, ticks, the opening curtain, the
// end sequence, the memory it takes and gives back, and the memory failure.
#include <gtest/gtest.h>

#include <vector>

#include "intro/data/maze_data.h"
#include "intro/data/trig_tables.h"
#include "intro/parts/maze/maze_part.h"
#include "intro/show/program_constants.h"
#include "intro/show/testing/part_harness.h"

namespace intro::maze {
namespace {

using Frame = std::vector<uint8_t>;
using intro::testing::kFiftyHertz;

// Watches every retrace: what is shown and where the part was.
struct Watcher : pc::Vga::Monitor {
  Maze* maze = nullptr;
  pc::Machine* machine = nullptr;
  std::vector<uint16_t> entries;
  std::vector<int16_t> bounces;
  std::vector<uint32_t> frames;
  std::vector<Frame> first_shown;  // the first 20

  void retrace(const pc::Vga& vga, pc::Picos) override {
    entries.push_back(maze->frame_entry());
    bounces.push_back(maze->bounce());
    frames.push_back(maze->frames());
    if (first_shown.size() < 20) {
      first_shown.emplace_back(320 * 200);
      vga.scanout(first_shown.back().data());
    }
    // Keys pressed now and then change nothing.
    if (entries.size() % 500 == 0) machine->key_event(0x1E);
  }
};

struct MazeTest : ::testing::Test, intro::testing::PartHarness {
  std::unique_ptr<Maze> maze;
  Watcher watcher;

  // The state the city leaves: the unchained mode with page 0 shown.
  // `free_paragraphs` limits what DOS has left after the program's shrink.
  void boot(uint16_t free_paragraphs = 0xFFFF) {
    pc::Dos& dos = machine.dos();
    dos.resize(dos.psp_segment(), kProgramParagraphs);
    if (free_paragraphs != 0xFFFF) {
      const uint16_t rest = dos.largest_free_block();
      dos.resize(dos.psp_segment(),
                 static_cast<uint16_t>(kProgramParagraphs + rest - free_paragraphs));
    }
    machine.bios().set_video_mode(0x13);
    UnchainedPages(machine).switch_from_mode13();
    maze = std::make_unique<Maze>(context());
    watcher.maze = maze.get();
    watcher.machine = &machine;
    machine.vga().set_monitor(&watcher);
  }
  static uint8_t pixel(const Frame& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y * 320 + x)];
  }
};

TEST(Bounce, TwelveFrameCycle) {
  const std::vector<int16_t> cycle = {-5, -5, -7, -9, -12, -16, -20, -16, -12, -9, -7, -5};
  uint16_t phase = 0;
  for (int frame = 0; frame < 36; ++frame) {
    const Bounce bounce = bounce_step(phase);
    EXPECT_EQ(bounce.bounce, cycle[frame % 12]) << frame;
    phase = bounce.next_phase;
  }
  EXPECT_EQ(phase, 0);
}

TEST_F(MazeTest, FliesTheWholeScriptAtTheTickRateAndGivesEverythingBack) {
  boot();
  const uint16_t free_before = machine.dos().largest_free_block();
  start_ticks(kFiftyHertz, sb);
  maze->run();
  EXPECT_EQ(maze->script_index(), kMazeScriptEntries);
  EXPECT_EQ(maze->ticks_seen(), static_cast<uint32_t>(kMazeScriptEntries));
  // About 70 frames a second against 50 ticks: every entry is drawn, in
  // order, each frame with the bounce of the cycle.
  std::vector<uint16_t> drawn;
  for (std::size_t i = 0; i < maze->flight_frames(); ++i) {
    if (drawn.empty() || drawn.back() != watcher.entries[i]) drawn.push_back(watcher.entries[i]);
  }
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kMazeScriptEntries));
  for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], i);
  EXPECT_NEAR(maze->frames() / 70.086, kMazeScriptEntries / 49.9992 + 61 / 70.086, 0.1);
  // The palette of picture 2, the hooks removed but left in place, the
  // blocks given back, the unchained mode kept.
  const auto palette = maze_picture_block(2).subspan(kMazePicturePaletteAt, 768);
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(machine.vga().dac()[entry][c], palette[3 * entry + c]);
  }
  EXPECT_EQ(gus.hook_enable, 0);
  EXPECT_EQ(sb.hook_enable, 0);
  const pc::Routine routine = pc::member_routine<&Maze::tick>(maze.get());
  EXPECT_EQ(gus.hook_routine, routine);
  EXPECT_EQ(sb.hook_routine, routine);
  EXPECT_EQ(machine.dos().largest_free_block(), free_before);
  EXPECT_EQ(machine.vga().mode(), 0x13);
  EXPECT_EQ(machine.vga().sequencer(4), 0x06);
  // Ticks after the end mark do nothing.
  EXPECT_GT(sb.calls, static_cast<uint32_t>(kMazeScriptEntries));
  routine();
  EXPECT_EQ(maze->script_index(), kMazeScriptEntries);
}

TEST_F(MazeTest, TablesLiveInTwoBlocksOf2831Paragraphs) {
  boot();
  const uint16_t first_free =
      static_cast<uint16_t>(machine.dos().psp_segment() + kProgramParagraphs + 1);
  start_ticks();
  maze->run();
  // First fit: the step tables' block first, the count tables' block right
  // behind it and its header.
  const uint16_t steps = maze->step_segment();
  const uint16_t counts = maze->count_segment();
  EXPECT_EQ(steps, first_free);
  EXPECT_EQ(counts, steps + 2831 + 1);
  // Freed now, but the bytes stay: table 4 at byte 1200 of each block.
  const pc::Memory& memory = machine.memory();
  const uint16_t expected[] = {19, 38, 37, 38};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(memory.read16(counts, static_cast<uint16_t>(1200 + 2 * j)), expected[j]);
    EXPECT_EQ(memory.read16(steps, static_cast<uint16_t>(1200 + 2 * j)), 150 * expected[j]);
  }
}

TEST_F(MazeTest, CurtainOpensOverFifteenFramesAndEndsBlack) {
  boot();
  start_ticks();
  maze->run();
  ASSERT_EQ(watcher.first_shown.size(), 20u);
  for (int n = 1; n <= 15; ++n) {
    const Frame& frame = watcher.first_shown[static_cast<std::size_t>(n - 1)];
    const uint8_t colour = n < 15 ? 4 : 0;
    const int left = 38 - 2 * n, right = 41 + 2 * n;
    for (int y = 0; y < 200; ++y) {
      for (const int byte : {left, right}) {
        for (int x = 4 * byte; x < 4 * byte + 4; ++x) {
          const uint8_t want = (y >= 25 && y <= 174) ? colour : 0;
          ASSERT_EQ(pixel(frame, x, y), want) << "frame " << n << " " << x << "," << y;
        }
      }
      // Beyond the bars the city's black is kept.
      for (int x = 0; x < 4 * left; ++x) ASSERT_EQ(pixel(frame, x, y), 0) << n;
      for (int x = 4 * right + 4; x < 320; ++x) ASSERT_EQ(pixel(frame, x, y), 0) << n;
    }
    // The window drawn before the bars moved: on the first frame pixels 152
    // to 167, cleared above and below the middle.
    if (n == 1) {
      for (int y = 25; y <= 174; ++y) {
        EXPECT_EQ(pixel(frame, 151, y), 0);
        EXPECT_EQ(pixel(frame, 168, y), 0);
      }
    }
  }
  // From the 16th frame the window spans pixels 32 to 287, nothing beyond.
  for (std::size_t i = 15; i < 20; ++i) {
    const Frame& frame = watcher.first_shown[i];
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool window = x >= 32 && x <= 287 && y >= 25 && y <= 174;
        if (!window) {
          ASSERT_EQ(pixel(frame, x, y), 0) << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(maze->window(), kOpenWindow);
}

TEST_F(MazeTest, TicksBeforeTheFlightStartsAreDropped) {
  boot();
  start_ticks();
  maze->tick();
  maze->tick();
  ASSERT_EQ(maze->script_index(), 2);
  maze->run();
  ASSERT_FALSE(watcher.entries.empty());
  EXPECT_EQ(watcher.entries.front(), 0);
}

class EndSequence : public MazeTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(EndSequence, RunsSixtyOneFramesWhateverTheTickRate) {
  boot();
  start_ticks(GetParam());
  maze->run();
  EXPECT_EQ(maze->script_index(), kMazeScriptEntries);
  EXPECT_EQ(maze->frames() - maze->flight_frames(), 61u);
  // The rise: 30 frames of 4 each from the last flight frame's bounce.
  const std::size_t last_flight = maze->flight_frames() - 1;
  EXPECT_EQ(maze->bounce(), watcher.bounces[last_flight] + 120);
  EXPECT_EQ(watcher.bounces[last_flight + 1], watcher.bounces[last_flight] + 4);
  // The flight's entries never go back; with fast ticks some are skipped.
  for (std::size_t i = 1; i <= last_flight; ++i)
    ASSERT_GE(watcher.entries[i], watcher.entries[i - 1]);
}

INSTANTIATE_TEST_SUITE_P(Rates, EndSequence,
                         ::testing::Values(kFiftyHertz, uint16_t{2000}, uint16_t{0}));

class MemoryFailure : public MazeTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(MemoryFailure, EndsTheProgramThroughTheFailureExitInTextMode) {
  boot(GetParam());
  start_ticks();
  int code = -1;
  try {
    maze->run();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(machine.vga().mode(), 0x03);
  EXPECT_EQ(maze->frames(), 0u);
}

// Too little for the first block; enough for the first but not the second.
INSTANTIATE_TEST_SUITE_P(Blocks, MemoryFailure,
                         ::testing::Values(uint16_t{2830}, uint16_t{2831 + 1 + 2830}));

TEST_F(MazeTest, EnoughForBothBlocksRuns) {
  boot(2 * (2831 + 1));
  start_ticks(2000);
  maze->run();
  EXPECT_EQ(maze->script_index(), kMazeScriptEntries);
}

}  // namespace
}  // namespace intro::maze

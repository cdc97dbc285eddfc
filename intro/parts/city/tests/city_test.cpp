// The city part on the machine: start-up, ticks and skipped steps, the
// closing shutter and the state it leaves for the maze.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "intro/parts/city/city_part.h"
#include "intro/show/testing/part_harness.h"

namespace intro::city {
namespace {

using Frame = std::vector<uint8_t>;

// Watches every retrace: what is shown, and what the part had drawn.
struct Watcher : pc::Vga::Monitor {
  City* city = nullptr;
  pc::Machine* machine = nullptr;
  std::vector<uint16_t> frame_steps;
  uint16_t highest_counter = 0;
  std::deque<Frame> last_frames;  // the last 200 shown
  long stop_after = -1;
  long seen = 0;

  void retrace(const pc::Vga& vga, pc::Picos) override {
    ++seen;
    frame_steps.push_back(city->frame_step());
    highest_counter = std::max(highest_counter, city->step_counter());
    last_frames.emplace_back(320 * 200);
    vga.scanout(last_frames.back().data());
    if (last_frames.size() > 200) last_frames.pop_front();
    if (seen == stop_after) machine->request_stop(1);
  }
};

struct CityTest : ::testing::Test, intro::testing::PartHarness {
  City city{context()};
  Watcher watcher;

  CityTest() {
    watcher.city = &city;
    watcher.machine = &machine;
    machine.vga().set_monitor(&watcher);
  }
  static uint8_t pixel(const Frame& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y * 320 + x)];
  }
};

using intro::testing::kFiftyHertz;

TEST_F(CityTest, RunsThePathAtTheTickRateAndEndsInTheMazeStartState) {
  start_ticks(kFiftyHertz, gus);
  city.run();
  EXPECT_EQ(city.step_counter(), City::kPathEnd);
  // The hooks stay enabled through the shutter's 190 retraces, whose ticks
  // change nothing.
  EXPECT_NEAR(gus.calls - City::kPathEnd, 190 * 50 / 70.086, 2);
  // About 70 frames a second against 50 ticks: every step is drawn, in order.
  std::vector<uint16_t> drawn;
  for (const uint16_t step : watcher.frame_steps) {
    if (drawn.empty() || drawn.back() != step) drawn.push_back(step);
  }
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(City::kPathEnd));
  for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], i);

  // The end state: page 0 shown, page 1 black, the bar, hooks disabled,
  // the BIOS palette.
  const pc::Vga& vga = machine.vga();
  EXPECT_EQ(vga.start_address(), 0);
  EXPECT_EQ(vga.shown_start_address(), 0);
  for (int plane = 0; plane < 4; ++plane) {
    for (int offset = 0; offset < 16000; ++offset) {
      const int x = offset % 80 * 4 + plane;
      const int y = offset / 80;
      const uint8_t bar = (x >= 156 && x <= 163 && y >= 25 && y <= 173) ? 1 : 0;
      ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)), bar) << x << "," << y;
      ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(16000 + offset)), 0)
          << "page 1 " << x << "," << y;
    }
  }
  EXPECT_EQ(vga.sequencer(4), 0x06);
  EXPECT_EQ(vga.crtc(0x14), 0x00);
  EXPECT_EQ(vga.crtc(0x17), 0xE3);
  EXPECT_EQ(vga.dac(), pc::kVgaDefaultPalette);
  EXPECT_EQ(gus.hook_enable, 0);
  EXPECT_EQ(sb.hook_enable, 0);
  // The routine stays in the hooks, and stays callable.
  const pc::Routine routine = pc::member_routine<&City::tick>(&city);
  EXPECT_EQ(gus.hook_routine, routine);
  EXPECT_EQ(sb.hook_routine, routine);
  routine();
  EXPECT_EQ(city.step_counter(), City::kPathEnd);
}

TEST_F(CityTest, ShutterTakes190RetracesStepByStep) {
  start_ticks(kFiftyHertz, gus);
  city.run();
  ASSERT_EQ(watcher.last_frames.size(), 200u);
  // The last 190 shown frames are the shutter's steps; the one before them
  // is the last frame of the flight, with both frame lines.
  const auto shutter = [this](int step) -> const Frame& {
    return watcher.last_frames[static_cast<std::size_t>(10 + step)];
  };
  const Frame& flight = watcher.last_frames[9];
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(pixel(flight, x, 23), 1);
    ASSERT_EQ(pixel(flight, x, 175), 1);
  }
  const auto row_is = [](const Frame& frame, int y, uint8_t colour) {
    for (int x = 0; x < 320; ++x) {
      if (pixel(frame, x, y) != colour) return false;
    }
    return true;
  };
  // Step 0: the lines have moved in by one row; the picture between stays.
  EXPECT_TRUE(row_is(shutter(0), 23, 0));
  EXPECT_TRUE(row_is(shutter(0), 24, 1));
  EXPECT_TRUE(row_is(shutter(0), 174, 1));
  EXPECT_TRUE(row_is(shutter(0), 175, 0));
  EXPECT_EQ(pixel(shutter(0), 160, 100), pixel(flight, 160, 100));
  // Step 75: the lines meet on row 99, everything else is black.
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(row_is(shutter(75), y, y == 99 ? 1 : 0)) << y;
  // Steps 76 to 114 eat the line from both ends, four pixels a step.
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(pixel(shutter(76), x, 99), (x >= 4 && x <= 315) ? 1 : 0) << x;
    EXPECT_EQ(pixel(shutter(114), x, 99), (x >= 156 && x <= 163) ? 1 : 0) << x;
  }
  // Steps 115 to 189 grow the bar one row up and down a step.
  for (int y = 0; y < 200; ++y) {
    for (int x = 150; x < 170; ++x) {
      const bool in_bar = x >= 156 && x <= 163;
      ASSERT_EQ(pixel(shutter(115 + 40), x, y), (in_bar && y >= 59 && y <= 139) ? 1 : 0)
          << x << "," << y;
      ASSERT_EQ(pixel(shutter(189), x, y), (in_bar && y >= 25 && y <= 173) ? 1 : 0)
          << x << "," << y;
    }
  }
}

TEST_F(CityTest, FastTicksSkipStepsAndTheCounterStopsAtTheEnd) {
  // About 500 ticks a second through the Sound Blaster player's hook: seven
  // steps pass in a frame, and the skipped ones are never drawn.
  start_ticks(2386, sb);
  city.run();
  EXPECT_EQ(city.step_counter(), City::kPathEnd);
  EXPECT_EQ(watcher.highest_counter, City::kPathEnd);
  EXPECT_GT(sb.calls, City::kPathEnd);  // ticks during the shutter change nothing
  std::vector<uint16_t> drawn;
  for (const uint16_t step : watcher.frame_steps) {
    if (drawn.empty() || drawn.back() != step) drawn.push_back(step);
  }
  EXPECT_LT(drawn.size(), 300u);
  EXPECT_GT(drawn.size(), 200u);
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    ASSERT_GT(drawn[i], drawn[i - 1]);
    ASSERT_GE(drawn[i] - drawn[i - 1], 6);
  }
  EXPECT_LT(drawn.back(), City::kPathEnd);
}

TEST(CityEnd, PageZeroEndsInViewFromEitherPage) {
  // 50 ticks a second leave the flight with page 1 in view, so the shutter
  // flips first; about 600 a second leave page 0 in view already. The frames
  // before the shutter's 190 say which.
  struct Case {
    uint16_t divisor;
    bool shutter_flips;
  };
  for (const Case c : {Case{kFiftyHertz, true}, Case{2000, false}}) {
    intro::testing::PartHarness harness;
    City case_city{harness.context()};
    long retraces = 0;
    struct Counter : pc::Vga::Monitor {
      long* count;
      void retrace(const pc::Vga&, pc::Picos) override { ++*count; }
    } counter;
    counter.count = &retraces;
    harness.machine.vga().set_monitor(&counter);
    harness.start_ticks(c.divisor);
    case_city.run();
    // The start-up flip shows page 1; each frame flips once more.
    const long frames = retraces - 190;
    EXPECT_EQ(frames % 2 == 0, c.shutter_flips) << c.divisor << ": " << frames << " frames";
    const pc::Vga& vga = harness.machine.vga();
    EXPECT_EQ(vga.shown_start_address(), 0) << c.divisor;
    for (int plane = 0; plane < 4; ++plane) {
      for (int offset = 16000; offset < 32000; ++offset) {
        ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)), 0)
            << c.divisor << " page 1 at " << offset;
      }
    }
  }
}

TEST_F(CityTest, WithoutTicksThePartStaysOnTheFirstStep) {
  // No player: the flight never starts and the part never ends; the host
  // ends it here after 500 retraces.
  watcher.stop_after = 500;
  EXPECT_THROW(city.run(), pc::HostStop);
  EXPECT_EQ(city.step_counter(), 0);
  for (const uint16_t step : watcher.frame_steps) ASSERT_EQ(step, 0);
  EXPECT_EQ(gus.hook_enable, 1);
  EXPECT_EQ(sb.hook_enable, 1);
}

TEST_F(CityTest, FrameLinesAndLetterboxOnEveryFrame) {
  start_ticks(kFiftyHertz, gus);
  watcher.stop_after = 300;
  EXPECT_THROW(city.run(), pc::HostStop);
  for (const Frame& frame : watcher.last_frames) {
    for (int x = 0; x < 320; ++x) {
      for (int y = 0; y < 23; ++y) ASSERT_EQ(pixel(frame, x, y), 0);
      ASSERT_EQ(pixel(frame, x, 23), 1);
      ASSERT_EQ(pixel(frame, x, 175), 1);
      for (int y = 176; y < 200; ++y) ASSERT_EQ(pixel(frame, x, y), 0);
    }
  }
}

}  // namespace
}  // namespace intro::city

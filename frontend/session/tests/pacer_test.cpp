#include "frontend/session/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace frontend {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr pc::Picos kMs = Pacer::kPicosPerMs;

// The wall clock as the test sets it.
struct FakeClock {
  Pacer::Clock::time_point now{std::chrono::seconds(1000)};
  Pacer::WallClock reader() {
    return [this] { return now; };
  }
};

struct PaceCase {
  pc::Picos virtual_elapsed;
  milliseconds wall_elapsed;
  nanoseconds delay;
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, SleepsBackToTheLowLeadOnlyPastTheHighOne) {
  FakeClock clock;
  Pacer pacer(Pacer::kLive, clock.reader());
  const pc::Picos virtual_start = 7 * pc::kPicosPerSecond;
  pacer.start(virtual_start);
  clock.now += GetParam().wall_elapsed;
  EXPECT_EQ(pacer.delay(virtual_start + GetParam().virtual_elapsed), GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(
    Leads, Pacing,
    ::testing::Values(PaceCase{0, milliseconds(0), nanoseconds(0)},
                      PaceCase{45 * kMs, milliseconds(0), nanoseconds(0)},
                      PaceCase{46 * kMs, milliseconds(0), milliseconds(16)},
                      PaceCase{1000 * kMs, milliseconds(900), milliseconds(70)},
                      PaceCase{1000 * kMs, milliseconds(1200), nanoseconds(0)},
                      PaceCase{100 * kMs + kMs / 2, milliseconds(0), nanoseconds(70'500'000)}));

class PacerTest : public ::testing::Test {
 protected:
  FakeClock clock_;
  Pacer pacer_{Pacer::kLive, clock_.reader()};
};

TEST_F(PacerTest, DoesNothingBeforeItStarts) {
  EXPECT_EQ(pacer_.delay(100 * pc::kPicosPerSecond), nanoseconds(0));
}

TEST_F(PacerTest, StartsAfreshWhenFarBehindInsteadOfRacing) {
  pacer_.start(0);
  // Half a second behind: the pace is taken anew from here...
  clock_.now += milliseconds(600);
  EXPECT_EQ(pacer_.delay(100 * kMs), nanoseconds(0));
  // ...so 100 ms of virtual time later with no wall time passed, it is ahead.
  EXPECT_EQ(pacer_.delay(200 * kMs), milliseconds(70));
}

TEST_F(PacerTest, ToleratesASmallLag) {
  pacer_.start(0);
  clock_.now += milliseconds(300);
  EXPECT_EQ(pacer_.delay(100 * kMs), nanoseconds(0));
  // Not rebased: the 200 ms of lag are made up before it sleeps again.
  EXPECT_EQ(pacer_.delay(345 * kMs), nanoseconds(0));
  EXPECT_EQ(pacer_.delay(346 * kMs), milliseconds(16));
}

TEST_F(PacerTest, WhileSoundPlaysTheDevicesQueueIsTheLead) {
  pacer_.start(0);
  // The wall clock says far ahead, the device says its queue is short: the
  // device wins, so its queue does not run dry when its clock runs fast.
  EXPECT_EQ(pacer_.delay(500 * kMs, 20 * kMs), nanoseconds(0));
  EXPECT_EQ(pacer_.delay(500 * kMs, 45 * kMs), nanoseconds(0));
  EXPECT_EQ(pacer_.delay(500 * kMs, 60 * kMs), milliseconds(30));
  // The wall clock says behind, the device holds plenty: it sleeps.
  clock_.now += milliseconds(900);
  EXPECT_EQ(pacer_.delay(600 * kMs, 100 * kMs), milliseconds(70));
}

TEST_F(PacerTest, WhenTheSoundStopsTheWallClockGoesOnFromTheDevicesLead) {
  pacer_.start(0);
  clock_.now += milliseconds(100);
  EXPECT_EQ(pacer_.delay(2000 * kMs, 40 * kMs), nanoseconds(0));
  // 40 ms were queued 10 ms of wall time ago: the lead is now 30 ms...
  clock_.now += milliseconds(10);
  EXPECT_EQ(pacer_.delay(2000 * kMs), nanoseconds(0));
  // ...and 20 ms of virtual time more make it 50 ms.
  EXPECT_EQ(pacer_.delay(2020 * kMs), milliseconds(20));
}

// A live run as the window drives it: each step of virtual time costs a
// little CPU, then the run sleeps as long as the pacer says. With sound, a
// device plays what was queued at the wall clock's pace (never more than it
// was given) and holds still while the run is paused.
class PacedRun {
 public:
  explicit PacedRun(bool with_sound) : with_sound_(with_sound) { pacer_.start(now_); }

  // Runs `span` of virtual time; gives the wall time it took.
  milliseconds run_for(pc::Picos span) {
    const Pacer::Clock::time_point began = clock_.now;
    const pc::Picos end = now_ + span;
    while (now_ < end) {
      now_ += kStep;
      pass(kWork);
      std::optional<pc::Picos> queued;
      if (with_sound_) queued = now_ - played_;
      pass(pacer_.delay(now_, queued));
    }
    return std::chrono::duration_cast<milliseconds>(clock_.now - began);
  }

  // The pause key held for `length`: virtual time and the sound stand still.
  void pause(milliseconds length) {
    clock_.now += length;
    pacer_.start(now_);
  }

 private:
  static constexpr pc::Picos kStep = 14 * kMs;  // about a retrace
  static constexpr nanoseconds kWork = milliseconds(2);

  void pass(nanoseconds wall) {
    clock_.now += wall;
    if (with_sound_) played_ = std::min(now_, played_ + wall.count() * 1000);
  }

  bool with_sound_;
  FakeClock clock_;
  Pacer pacer_{Pacer::kLive, clock_.reader()};
  pc::Picos now_ = 0;
  pc::Picos played_ = 0;
};

class PauseOfTheRun : public ::testing::TestWithParam<bool> {};

TEST_P(PauseOfTheRun, EndsWithThePaceAtOnce) {
  PacedRun run(GetParam());
  // Paced to the wall clock, give or take the lead.
  const milliseconds before = run.run_for(2 * pc::kPicosPerSecond);
  EXPECT_GE(before, milliseconds(1950));
  EXPECT_LE(before, milliseconds(2050));
  run.pause(milliseconds(3000));
  // The second after the pause takes a second: the pause is neither slept
  // off again nor raced through.
  const milliseconds after = run.run_for(pc::kPicosPerSecond);
  EXPECT_GE(after, milliseconds(950));
  EXPECT_LE(after, milliseconds(1050));
  // The very first step after it sleeps no longer than the lead allows.
  run.pause(milliseconds(3000));
  EXPECT_LE(run.run_for(1), milliseconds(50));
}

INSTANTIATE_TEST_SUITE_P(Sound, PauseOfTheRun, ::testing::Bool(), [](const auto& param_info) {
  return std::string(param_info.param ? "WithSound" : "WithoutSound");
});

}  // namespace
}  // namespace frontend

#include "frontend/session/pacer.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr pc::Picos kMs = Pacer::kPicosPerMs;
const Pacer::Clock::time_point kWallStart{std::chrono::seconds(1000)};

struct PaceCase {
  pc::Picos virtual_elapsed;
  milliseconds wall_elapsed;
  nanoseconds delay;
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, SleepsBackToTheLowLeadOnlyPastTheHighOne) {
  Pacer pacer;
  const pc::Picos virtual_start = 7 * pc::kPicosPerSecond;
  pacer.start(virtual_start, kWallStart);
  EXPECT_EQ(
      pacer.delay(virtual_start + GetParam().virtual_elapsed, kWallStart + GetParam().wall_elapsed),
      GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(
    Leads, Pacing,
    ::testing::Values(PaceCase{0, milliseconds(0), nanoseconds(0)},
                      PaceCase{45 * kMs, milliseconds(0), nanoseconds(0)},
                      PaceCase{46 * kMs, milliseconds(0), milliseconds(16)},
                      PaceCase{1000 * kMs, milliseconds(900), milliseconds(70)},
                      PaceCase{1000 * kMs, milliseconds(1200), nanoseconds(0)},
                      PaceCase{100 * kMs + kMs / 2, milliseconds(0), nanoseconds(70'500'000)}));

TEST(Pacer, DoesNothingBeforeItStarts) {
  Pacer pacer;
  EXPECT_EQ(pacer.delay(100 * pc::kPicosPerSecond, kWallStart), nanoseconds(0));
}

TEST(Pacer, StartsAfreshWhenFarBehindInsteadOfRacing) {
  Pacer pacer;
  pacer.start(0, kWallStart);
  // Half a second behind: the pace is taken anew from here...
  EXPECT_EQ(pacer.delay(100 * kMs, kWallStart + milliseconds(600)), nanoseconds(0));
  // ...so 100 ms of virtual time later with no wall time passed, it is ahead.
  EXPECT_EQ(pacer.delay(200 * kMs, kWallStart + milliseconds(600)), milliseconds(70));
}

TEST(Pacer, ToleratesASmallLag) {
  Pacer pacer;
  pacer.start(0, kWallStart);
  EXPECT_EQ(pacer.delay(100 * kMs, kWallStart + milliseconds(300)), nanoseconds(0));
  // Not rebased: the 200 ms of lag are made up before it sleeps again.
  EXPECT_EQ(pacer.delay(345 * kMs, kWallStart + milliseconds(300)), nanoseconds(0));
  EXPECT_EQ(pacer.delay(346 * kMs, kWallStart + milliseconds(300)), milliseconds(16));
}

TEST(Pacer, WhileSoundPlaysTheDevicesQueueIsTheLead) {
  Pacer pacer;
  pacer.start(0, kWallStart);
  // The wall clock says far ahead, the device says its queue is short: the
  // device wins, so its queue does not run dry when its clock runs fast.
  EXPECT_EQ(pacer.delay(500 * kMs, kWallStart, 20 * kMs), nanoseconds(0));
  EXPECT_EQ(pacer.delay(500 * kMs, kWallStart, 45 * kMs), nanoseconds(0));
  EXPECT_EQ(pacer.delay(500 * kMs, kWallStart, 60 * kMs), milliseconds(30));
  // The wall clock says behind, the device holds plenty: it sleeps.
  EXPECT_EQ(pacer.delay(600 * kMs, kWallStart + milliseconds(900), 100 * kMs), milliseconds(70));
}

TEST(Pacer, WhenTheSoundStopsTheWallClockGoesOnFromTheDevicesLead) {
  Pacer pacer;
  pacer.start(0, kWallStart);
  EXPECT_EQ(pacer.delay(2000 * kMs, kWallStart + milliseconds(100), 40 * kMs), nanoseconds(0));
  // 40 ms were queued 10 ms of wall time ago: the lead is now 30 ms...
  EXPECT_EQ(pacer.delay(2000 * kMs, kWallStart + milliseconds(110)), nanoseconds(0));
  // ...and 20 ms of virtual time more make it 50 ms.
  EXPECT_EQ(pacer.delay(2020 * kMs, kWallStart + milliseconds(110)), milliseconds(20));
}

}  // namespace
}  // namespace frontend

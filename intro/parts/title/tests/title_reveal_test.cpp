// The reveal order and the iris stages.
#include "intro/parts/title/title_reveal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace intro::title {
namespace {

TEST(RevealOrder, ListsEveryCellOnceInAnInwardClockwiseSpiral) {
  // Counting visits per cell catches both repeated and skipped cells; the range asserts come first
  // because the cell is used as an index.
  std::array<int, kTitleScreenCells> seen{};
  for (int i = 0; i < kTitleScreenCells; ++i) {
    const int cell = kRevealOrder[static_cast<std::size_t>(i)];
    ASSERT_GE(cell, 0);
    ASSERT_LT(cell, kTitleScreenCells);
    ++seen[static_cast<std::size_t>(cell)];
  }
  for (const int count : seen) EXPECT_EQ(count, 1);
  // The order is padded past the last cell, so the steps that finish the last cells' stages find
  // no new cell to start.
  for (int i = kTitleScreenCells; i < kRevealSteps; ++i) {
    EXPECT_EQ(kRevealOrder[static_cast<std::size_t>(i)], kNoCell) << i;
  }
  // Row 0 first, then down the right column, back along row 7, up column 0.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(kRevealOrder[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(kRevealOrder[13], 25);
  EXPECT_EQ(kRevealOrder[19], 103);
  EXPECT_EQ(kRevealOrder[31], 91);
  EXPECT_EQ(kRevealOrder[37], 13);
  EXPECT_EQ(kRevealOrder[38], 14);  // the next ring starts at row 1, column 1
  // The innermost of the four rings, 7 by 2 cells, ends at row 4, column 3: 4 * 13 + 3 = 55.
  EXPECT_EQ(kRevealOrder[103], 55);
  // Each cell borders the one before, and every turn is to the right:
  // right, down, left, up, right, ...
  int direction = 0;
  constexpr std::array<std::array<int, 2>, 4> kSteps = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
  for (int i = 1; i < kTitleScreenCells; ++i) {
    const int from = kRevealOrder[static_cast<std::size_t>(i - 1)];
    const int to = kRevealOrder[static_cast<std::size_t>(i)];
    // Comparing column and row apart keeps a row wrap from passing as a neighbour: cell 12 to 13
    // gives dx -12 and dy 1, a sum of 13.
    const int dx = to % 13 - from % 13;
    const int dy = to / 13 - from / 13;
    ASSERT_EQ(std::abs(dx) + std::abs(dy), 1) << i;
    if (dx != kSteps[static_cast<std::size_t>(direction)][0] ||
        dy != kSteps[static_cast<std::size_t>(direction)][1]) {
      // Only the next direction clockwise is accepted, so a left turn or a reversal fails the
      // asserts.
      direction = (direction + 1) % 4;
      ASSERT_EQ(dx, kSteps[static_cast<std::size_t>(direction)][0]) << i;
      ASSERT_EQ(dy, kSteps[static_cast<std::size_t>(direction)][1]) << i;
    }
  }
}

// A row covers the half-open span from first to end, so equal bounds cover nothing. The result is
// 0 or 1 so that callers can add it up.
int covered(const StageMask& mask, int px, int py) {
  const MaskRow row = mask[static_cast<std::size_t>(py)];
  return px >= row.first && px < row.end ? 1 : 0;
}

struct StageCase {
  int stage;
  // Pixels covered in the 24 by 24 cell; the last stage's 576 is the whole cell.
  int pixels;
};

class StageMaskTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageMaskTest, CoversItsDiscAroundPixel11By12AndTheStageBefore) {
  const auto [stage, pixels] = GetParam();
  const StageMask& mask = kStageMasks[static_cast<std::size_t>(stage)];
  int count = 0;
  for (int py = 0; py < 24; ++py) {
    for (int px = 0; px < 24; ++px) {
      count += covered(mask, px, py);
      // Stages must nest: a pixel covered at one stage stays covered at the next. Stage 0 has none
      // before it.
      if (stage > 0 && covered(kStageMasks[static_cast<std::size_t>(stage - 1)], px, py)) {
        EXPECT_TRUE(covered(mask, px, py)) << px << "," << py;
      }
    }
  }
  EXPECT_EQ(count, pixels);
  EXPECT_TRUE(covered(mask, 11, 12));
}

INSTANTIATE_TEST_SUITE_P(AllStages, StageMaskTest,
                         ::testing::Values(StageCase{0, 21}, StageCase{1, 61}, StageCase{2, 137},
                                           StageCase{3, 221}, StageCase{4, 421}, StageCase{5, 515},
                                           StageCase{6, 576}));

TEST(StageMasks, TheDiscsEdgesLieOnTheThresholds) {
  // Stage 0 reaches (11 + 2, 12 + 1) (distance squared 5) but not (11 + 2,
  // 12 + 2) (8); stage 5 misses the corners.
  EXPECT_EQ(covered(kStageMasks[0], 13, 13), 1);
  EXPECT_EQ(covered(kStageMasks[0], 13, 14), 0);
  EXPECT_EQ(covered(kStageMasks[0], 11, 14), 1);
  // Three rows down is 9 squared, beyond stage 0's limit, while the two rows above give 4.
  EXPECT_EQ(covered(kStageMasks[0], 11, 15), 0);
  EXPECT_EQ(covered(kStageMasks[5], 0, 0), 0);
  EXPECT_EQ(covered(kStageMasks[5], 23, 23), 0);
  EXPECT_EQ(covered(kStageMasks[5], 0, 12), 1);  // 121
  EXPECT_EQ(covered(kStageMasks[4], 0, 12), 1);  // 121 <= 130
  EXPECT_EQ(covered(kStageMasks[3], 0, 12), 0);  // 121 > 68
}

TEST(RevealSteps, EveryCellPassesEachStageOnceAndTheEndsDrawFewerCells) {
  std::array<std::array<int, kStages>, kTitleScreenCells> passes{};
  for (int step = 0; step < kRevealSteps; ++step) {
    int draws = 0;
    int previous_stage = -1;
    for_each_cell_draw(step, [&](int cell, int stage) {
      ++draws;
      EXPECT_GT(stage, previous_stage);  // newest cell first
      previous_stage = stage;
      // A cell at a given stage was started that many steps ago, hence its place step - stage in
      // the order.
      EXPECT_EQ(cell, kRevealOrder[static_cast<std::size_t>(step - stage)]);
      ++passes[static_cast<std::size_t>(cell)][static_cast<std::size_t>(stage)];
    });
    // The count climbs from 1 to 7 over steps 0 to 6, holds, then falls once no new cells start:
    // step 104 draws 6, step 109 draws 1.
    const int expected = step < 6 ? step + 1 : step >= 104 ? 110 - step : 7;
    EXPECT_EQ(draws, expected) << "step " << step;
  }
  for (const auto& cell : passes) {
    for (const int count : cell) EXPECT_EQ(count, 1);
  }
}

}  // namespace
}  // namespace intro::title

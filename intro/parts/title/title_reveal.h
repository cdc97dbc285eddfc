// How the title's screens open: the order in which the cells of the 13 x 8
// grid are revealed, and the seven stages of the iris through which each
// cell opens.
#pragma once

#include <array>
#include <cstdint>

#include "intro/data/large_font.h"
#include "intro/data/title_data.h"

namespace intro::title {

inline constexpr int kRevealSteps = 111;
inline constexpr int kStages = 7;
inline constexpr int8_t kNoCell = -1;

using RevealOrder = std::array<int8_t, kRevealSteps>;

// The cells in a clockwise spiral inward from the top-left corner: row 0
// left to right, the right column down, the bottom row right to left, the
// left column up, then the next ring inside. The last 7 entries are none,
// so that the last cells can pass through every stage.
constexpr RevealOrder make_reveal_order() {
  RevealOrder order{};
  int top = 0;
  int bottom = kTitleRows - 1;
  int left = 0;
  int right = kTitleColumns - 1;
  int next = 0;
  const auto add = [&](int row, int column) {
    order[static_cast<std::size_t>(next++)] = static_cast<int8_t>(row * kTitleColumns + column);
  };
  while (top <= bottom && left <= right) {
    for (int column = left; column <= right; ++column) add(top, column);
    ++top;
    for (int row = top; row <= bottom; ++row) add(row, right);
    --right;
    if (top <= bottom) {
      for (int column = right; column >= left; --column) add(bottom, column);
      --bottom;
    }
    if (left <= right) {
      for (int row = bottom; row >= top; --row) add(row, left);
      ++left;
    }
  }
  while (next < kRevealSteps) order[static_cast<std::size_t>(next++)] = kNoCell;
  return order;
}

inline constexpr RevealOrder kRevealOrder = make_reveal_order();

// The cells that reveal step `step` (0 to 110) draws, as draw(cell, stage):
// the newest cell at stage 0 and the cells of the six steps before it at
// stages 1 to 6, skipping stages that would lie before the first entry and
// entries that are none.
template <typename Draw>
constexpr void for_each_cell_draw(int step, Draw&& draw) {
  for (int stage = 0; stage < kStages && step - stage >= 0; ++stage) {
    const int cell = kRevealOrder[static_cast<std::size_t>(step - stage)];
    if (cell != kNoCell) draw(cell, stage);
  }
}

// A stage's mask, row by row: the pixels first to end - 1 of each cell row.
// Stages 0 to 5 are discs around pixel (11, 12), (px - 11)^2 + (py - 12)^2
// at most 5, 18, 41, 68, 130 and 180; stage 6 is the whole cell.
struct MaskRow {
  int8_t first = 0;
  int8_t end = 0;
};
using StageMask = std::array<MaskRow, kGlyphSize>;

constexpr std::array<StageMask, kStages> make_stage_masks() {
  constexpr std::array<int, kStages - 1> kRadiusSquared = {5, 18, 41, 68, 130, 180};
  std::array<StageMask, kStages> masks{};
  for (int stage = 0; stage < kStages; ++stage) {
    for (int py = 0; py < kGlyphSize; ++py) {
      MaskRow row;
      for (int px = 0; px < kGlyphSize; ++px) {
        const bool covered =
            stage == kStages - 1 || (px - 11) * (px - 11) + (py - 12) * (py - 12) <=
                                        kRadiusSquared[static_cast<std::size_t>(stage)];
        if (!covered) continue;
        // A disc meets each row in one run of pixels.
        if (row.end == 0) row.first = static_cast<int8_t>(px);
        row.end = static_cast<int8_t>(px + 1);
      }
      masks[static_cast<std::size_t>(stage)][static_cast<std::size_t>(py)] = row;
    }
  }
  return masks;
}

inline constexpr std::array<StageMask, kStages> kStageMasks = make_stage_masks();

}  // namespace intro::title

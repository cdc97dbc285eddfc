// The quad fill of the visual parts: a quadrilateral given by four screen
// corners in boundary order is rasterised edge by edge into two row tables
// (one per corner chain from the top corner down to the bottom corner) and
// filled row by row on the back page, clipped to the columns 0 to 319 and to
// the rows 0 to `last_row` of a band that starts at screen row
// `first_screen_row`.
#pragma once

#include <array>
#include <cstdint>

#include "intro/parts/common/unchained_pages.h"

namespace intro {

struct ScreenPoint {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

inline constexpr int kRowTableSize = 200;
using RowTable = std::array<int16_t, kRowTableSize>;

// Rasterises the edge from `from` to `to` into `table`: clipped at row 0 and
// at `last_row` (below kRowTableSize), then one x per row, integer Bresenham
// stepping along the longer axis. An edge that runs upward (only a degenerate
// projection has one in a corner chain) is rasterised as the same segment
// from its upper end, so it writes only the rows it spans.
void rasterise_edge(RowTable& table, int last_row, ScreenPoint from, ScreenPoint to);

class QuadFill {
 public:
  // Throws std::invalid_argument unless the band of rows 0 to `last_row`
  // starting at `first_screen_row` lies within the screen.
  QuadFill(UnchainedPages& pages, int last_row, int first_screen_row);

  // Fills the quad in `colour` on the back page. Any corner coordinates are
  // accepted: only pixels of the band are written.
  void fill(const std::array<ScreenPoint, 4>& corners, uint8_t colour);

 private:
  UnchainedPages& pages_;
  int last_row_;
  int first_screen_row_;
  RowTable row_table_a_{};
  RowTable row_table_b_{};
};

}  // namespace intro

#include "intro/parts/common/quad_fill.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace intro {

namespace {
// Plane masks of the first byte of a span (by left mod 4) and of its last
// byte (by right mod 4).
constexpr std::array<uint8_t, 4> kFirstByteMasks = {0x0F, 0x0E, 0x0C, 0x08};
constexpr std::array<uint8_t, 4> kLastByteMasks = {0x01, 0x03, 0x07, 0x0F};
}  // namespace

void rasterise_edge(RowTable& table, int last_row, ScreenPoint from, ScreenPoint to) {
  if (to.y < from.y) std::swap(from, to);
  // Differences and products in 32 bits: 16-bit corners may lie up to 65535
  // apart. Every clipped x lies between the two corners' x, so it fits in 16.
  int32_t x1 = from.x;
  int32_t y1 = from.y;
  int32_t x2 = to.x;
  int32_t y2 = to.y;
  if (y1 < 0) {
    if (y2 < 0) return;
    x1 = x1 - ((x2 - x1) * y1) / (y2 - y1);
    y1 = 0;
  }
  if (y1 > last_row) return;
  if (y2 > last_row) {
    x2 = x1 + ((last_row - y1) * (x2 - x1)) / (y2 - y1);
    y2 = last_row;
  }
  const auto entry = [](int32_t x) { return static_cast<int16_t>(x); };
  if (x1 == x2) {
    for (int32_t row = y1; row <= y2; ++row) table[row] = entry(x1);
    return;
  }
  if (y1 == y2) {
    table[y1] = entry(x1);
    return;
  }
  const int32_t x_step = x2 > x1 ? 1 : -1;
  const int32_t x_extent = std::abs(x2 - x1);
  const int32_t row_extent = y2 - y1;
  table[y1] = entry(x1);
  if (x_extent >= row_extent) {
    // x-major: each row after the first takes the x of the first pixel
    // stepped onto it. The walk steps onto row r (counted from y1) at the
    // first step whose error is not negative, x_extent * (2r - 1) /
    // (2 * row_extent) pixels along, rounded up. That count is carried as a
    // quotient and a remainder from row to row, so a wide edge costs no more
    // than a steep one. One division per edge: the step per row, 2 * x_extent
    // / divisor, is twice the first quotient and remainder with the
    // remainder's carry.
    const int32_t divisor = 2 * row_extent;
    int32_t whole = x_extent / divisor;
    int32_t rest = x_extent % divisor;
    const int32_t step_carry = 2 * rest >= divisor;
    const int32_t whole_step = 2 * whole + step_carry;
    // The remainder moves on by rest_step and wraps below the divisor: one
    // addition and a selection per row, since the carries follow no pattern
    // a branch predictor could learn.
    const int32_t rest_step_less_divisor = 2 * rest - (divisor & -step_carry) - divisor;
    for (int32_t row = y1 + 1; row <= y2; ++row) {
      table[row] = entry(x1 + x_step * (whole + (rest > 0)));
      const int32_t wrapped = rest + rest_step_less_divisor;
      const bool carry = wrapped >= 0;
      rest = carry ? wrapped : wrapped + divisor;
      whole += whole_step + carry;
    }
  } else {
    // Row-major: each row after the first takes the x the walk had on the
    // row above it.
    int32_t x = x1;
    int32_t error = 2 * x_extent - row_extent;
    for (int32_t row = y1 + 1; row <= y2; ++row) {
      table[row] = entry(x);
      const int32_t step = -static_cast<int32_t>(error >= 0);  // all ones or 0
      x += x_step & step;
      error += 2 * x_extent - (2 * row_extent & step);
    }
  }
  table[y2] = entry(x2);
}

QuadFill::QuadFill(UnchainedPages& pages, int last_row, int first_screen_row)
    : pages_(pages), last_row_(last_row), first_screen_row_(first_screen_row) {
  if (last_row < 0 || first_screen_row < 0 || first_screen_row + last_row >= kScreenHeight) {
    throw std::invalid_argument("quad fill band outside the screen");
  }
}

void QuadFill::fill(const std::array<ScreenPoint, 4>& corners, uint8_t colour) {
  int top = 0;
  int16_t bottom_y = corners[0].y;
  int16_t left_x = corners[0].x;
  int16_t right_x = corners[0].x;
  for (int i = 1; i < 4; ++i) {
    if (corners[i].y < corners[top].y) top = i;
    bottom_y = std::max(bottom_y, corners[i].y);
    left_x = std::min(left_x, corners[i].x);
    right_x = std::max(right_x, corners[i].x);
  }
  const int16_t top_y = corners[top].y;
  if (bottom_y <= 0 || top_y > last_row_) return;
  // A quad wholly left or right of the screen draws nothing: every row-table
  // entry it would use lies between its corners' x (each chain runs unbroken
  // from the top row to the bottom row, so no row keeps an entry of an
  // earlier quad).
  if (right_x < 0 || left_x > kScreenWidth - 1) return;
  // Each chain takes at least one edge and reaches a bottom corner within
  // three.
  int at = top;
  do {
    const int next = (at + 1) & 3;
    rasterise_edge(row_table_a_, last_row_, corners[at], corners[next]);
    at = next;
  } while (corners[at].y != bottom_y);
  at = top;
  do {
    const int previous = (at + 3) & 3;
    rasterise_edge(row_table_b_, last_row_, corners[at], corners[previous]);
    at = previous;
  } while (corners[at].y != bottom_y);

  const int first_row = std::max<int>(top_y, 0);
  const int last_row = std::min<int>(bottom_y, last_row_);
  pc::Vga& vga = pages_.machine().vga();
  const int page_offset = pages_.back_page_offset() + kRowBytes * first_screen_row_;
  const uint16_t pair = static_cast<uint16_t>(colour << 8 | colour);
  for (int row = first_row; row <= last_row; ++row) {
    const int left = std::max<int>(std::min(row_table_a_[row], row_table_b_[row]), 0);
    const int right =
        std::min<int>(std::max(row_table_a_[row], row_table_b_[row]), kScreenWidth - 1);
    if (left > right) continue;  // wholly left or right of the screen
    const int row_start = page_offset + kRowBytes * row;
    const int first_byte = left >> 2;
    const int last_byte = right >> 2;
    if (first_byte == last_byte) {
      // A span within one byte is one write with the planes of both ends.
      pages_.set_map_mask(kFirstByteMasks[left & 3] & kLastByteMasks[right & 3]);
      vga.write8(static_cast<uint16_t>(row_start + first_byte), colour);
      continue;
    }
    // The end bytes with their masks (a whole end byte among them), the
    // bytes between with all planes, two per 16-bit store and an odd one at
    // the end.
    pages_.set_map_mask(kFirstByteMasks[left & 3]);
    vga.write8(static_cast<uint16_t>(row_start + first_byte), colour);
    pages_.set_map_mask(kLastByteMasks[right & 3]);
    vga.write8(static_cast<uint16_t>(row_start + last_byte), colour);
    pages_.set_map_mask(kAllPlanes);
    const int whole_bytes = last_byte - first_byte - 1;
    vga.fill16(static_cast<uint16_t>(row_start + first_byte + 1),
               static_cast<uint32_t>(whole_bytes / 2), pair);
    if (whole_bytes & 1) vga.write8(static_cast<uint16_t>(row_start + last_byte - 1), colour);
  }
}

}  // namespace intro

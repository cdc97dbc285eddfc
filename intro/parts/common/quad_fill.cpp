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
  int32_t x = x1;
  table[y1] = entry(x1);
  if (x_extent >= row_extent) {
    // x-major. The walk stays on its row while the error is negative, and
    // each row after the first takes the x of the first pixel stepped onto
    // it. The run on a row is counted at once instead of pixel by pixel, so
    // an edge thousands of pixels wide costs one division per row.
    int32_t error = 2 * row_extent - x_extent;
    for (int32_t row = y1 + 1; row <= y2; ++row) {
      if (error < 0) {
        const int32_t stay_steps = (-error + 2 * row_extent - 1) / (2 * row_extent);
        x += x_step * stay_steps;
        error += 2 * row_extent * stay_steps;
      }
      x += x_step;
      error += 2 * row_extent - 2 * x_extent;
      table[row] = entry(x);
    }
  } else {
    // Row-major: each row after the first takes the x the walk had on the
    // row above it.
    int32_t error = 2 * x_extent - row_extent;
    for (int32_t row = y1 + 1; row <= y2; ++row) {
      table[row] = entry(x);
      if (error < 0) {
        error += 2 * x_extent;
      } else {
        x += x_step;
        error += 2 * x_extent - 2 * row_extent;
      }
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
  for (int i = 1; i < 4; ++i) {
    if (corners[i].y < corners[top].y) top = i;
    bottom_y = std::max(bottom_y, corners[i].y);
  }
  const int16_t top_y = corners[top].y;
  if (bottom_y <= 0 || top_y > last_row_) return;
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
  for (int row = first_row; row <= last_row; ++row) {
    int left = row_table_a_[row];
    int right = row_table_b_[row];
    if (left > right) std::swap(left, right);
    if (left > kScreenWidth - 1 || right < 0) continue;
    draw_span(row, std::max(left, 0), std::min(right, kScreenWidth - 1), colour);
  }
}

void QuadFill::draw_span(int row, int left, int right, uint8_t colour) {
  pc::Vga& vga = pages_.machine().vga();
  const int row_start = pages_.back_page_offset() + kRowBytes * (first_screen_row_ + row);
  const int first_byte = left >> 2;
  const int last_byte = right >> 2;
  const auto at = [row_start](int byte) { return static_cast<uint16_t>(row_start + byte); };
  if (first_byte == last_byte) {
    pages_.set_map_mask(kFirstByteMasks[left & 3] & kLastByteMasks[right & 3]);
    vga.write8(at(first_byte), colour);
    return;
  }
  pages_.set_map_mask(kFirstByteMasks[left & 3]);
  vga.write8(at(first_byte), colour);
  int byte = first_byte + 1;
  if (byte < last_byte) {
    pages_.set_map_mask(kAllPlanes);
    const uint16_t pair = static_cast<uint16_t>(colour << 8 | colour);
    const int words = (last_byte - byte) / 2;
    vga.fill16(at(byte), static_cast<uint32_t>(words), pair);
    byte += 2 * words;
    if (byte < last_byte) vga.write8(at(byte++), colour);
  }
  pages_.set_map_mask(kLastByteMasks[right & 3]);
  vga.write8(at(last_byte), colour);
}

}  // namespace intro

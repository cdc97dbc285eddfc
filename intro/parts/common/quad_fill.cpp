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
    // (2 * row_extent) pixels along, rounded up. That count is carried as a quotient and a
    // remainder from row to row, so a wide edge costs no more than a steep
    // one.
    const int32_t divisor = 2 * row_extent;
    const int32_t whole_step = 2 * x_extent / divisor;
    const int32_t rest_step = 2 * x_extent % divisor;
    int32_t whole = x_extent / divisor;
    int32_t rest = x_extent % divisor;
    for (int32_t row = y1 + 1; row <= y2; ++row) {
      table[row] = entry(x1 + x_step * (whole + (rest > 0 ? 1 : 0)));
      whole += whole_step;
      rest += rest_step;
      if (rest >= divisor) {
        rest -= divisor;
        ++whole;
      }
    }
  } else {
    // Row-major: each row after the first takes the x the walk had on the
    // row above it.
    int32_t x = x1;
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
  // The face is one colour and its rows do not overlap, so the order of the
  // writes within it changes nothing on the page: the whole bytes of every
  // row go first with all planes, then the partial bytes at the span ends,
  // grouped by their plane mask. The map mask then changes a few times per
  // quad instead of up to three times per row.
  pc::Vga& vga = pages_.machine().vga();
  const uint16_t pair = static_cast<uint16_t>(colour << 8 | colour);
  std::array<int, 16> partial_counts{};
  pages_.set_map_mask(kAllPlanes);
  for (int row = first_row; row <= last_row; ++row) {
    int left = row_table_a_[row];
    int right = row_table_b_[row];
    if (left > right) std::swap(left, right);
    if (left > kScreenWidth - 1 || right < 0) continue;
    left = std::max(left, 0);
    right = std::min(right, kScreenWidth - 1);
    const int row_start = pages_.back_page_offset() + kRowBytes * (first_screen_row_ + row);
    const int first_byte = left >> 2;
    const int last_byte = right >> 2;
    uint8_t first_mask = kFirstByteMasks[left & 3];
    const uint8_t last_mask = kLastByteMasks[right & 3];
    // A span within one byte is one write with the planes of both ends.
    if (first_byte == last_byte) first_mask &= last_mask;
    const auto add_partial = [&](int byte, uint8_t planes) {
      partial_bytes_[planes][partial_counts[planes]++] = static_cast<uint16_t>(row_start + byte);
    };
    int whole_first = first_byte;
    int whole_last = last_byte;
    if (first_mask != kAllPlanes) {
      add_partial(first_byte, first_mask);
      ++whole_first;
    }
    if (first_byte != last_byte && last_mask != kAllPlanes) {
      add_partial(last_byte, last_mask);
      --whole_last;
    }
    if (whole_first > whole_last) continue;
    // Two bytes per 16-bit store, an odd one at the end.
    const int words = (whole_last - whole_first + 1) / 2;
    vga.fill16(static_cast<uint16_t>(row_start + whole_first), static_cast<uint32_t>(words), pair);
    if ((whole_last - whole_first) % 2 == 0)
      vga.write8(static_cast<uint16_t>(row_start + whole_last), colour);
  }
  for (int planes = 1; planes < kAllPlanes; ++planes) {
    if (partial_counts[planes] == 0) continue;
    pages_.set_map_mask(static_cast<uint8_t>(planes));
    for (int i = 0; i < partial_counts[planes]; ++i) vga.write8(partial_bytes_[planes][i], colour);
  }
}

}  // namespace intro

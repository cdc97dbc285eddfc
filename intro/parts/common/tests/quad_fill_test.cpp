// The edge rasteriser and the quad fill: rows, clipping and plane masks.
#include "intro/parts/common/quad_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

// No edge of the case table has an x this low, so a row that still holds it was not written.
constexpr int16_t kUntouched = -999;

RowTable untouched_table() {
  RowTable table;
  table.fill(kUntouched);
  return table;
}

// The rows an edge writes, as (row, x) pairs in row order.
std::vector<std::pair<int, int>> written_rows(const RowTable& table) {
  std::vector<std::pair<int, int>> rows;
  for (int row = 0; row < kRowTableSize; ++row) {
    if (table[row] != kUntouched) rows.emplace_back(row, table[row]);
  }
  return rows;
}

TEST(RasteriseEdge, Cases) {
  using Rows = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    ScreenPoint from, to;
    int last_row;
    Rows rows;
  };
  const Case cases[] = {
      {"vertical", {7, 2}, {7, 5}, 150, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},
      {"horizontal takes the first x", {9, 4}, {1, 4}, 150, {{4, 9}}},
      {"single point", {3, 3}, {3, 3}, 150, {{3, 3}}},
      // x extent 10, rows 3: the x of the first pixel on each row, the end
      // row takes x2.
      {"x-major right", {0, 0}, {10, 3}, 150, {{0, 0}, {1, 2}, {2, 5}, {3, 10}}},
      {"x-major left", {10, 0}, {0, 3}, 150, {{0, 10}, {1, 8}, {2, 5}, {3, 0}}},
      {"diagonal counts as x-major", {0, 0}, {3, 3}, 150, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      // rows 6, x extent 2: each row takes the x the walk had on the row above.
      {"row-major", {0, 0}, {2, 6}, 150, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}},
      {"row-major left", {5, 10}, {3, 14}, 150, {{10, 5}, {11, 5}, {12, 4}, {13, 4}, {14, 3}}},
      // From (0,-10) to (20,10): x at row 0 is 0 - (20 * -10) / 20 = 10.
      {"clipped at the top",
       {0, -10},
       {20, 10},
       150,
       {{0, 10},
        {1, 11},
        {2, 12},
        {3, 13},
        {4, 14},
        {5, 15},
        {6, 16},
        {7, 17},
        {8, 18},
        {9, 19},
        {10, 20}}},
      {"above the top", {0, -10}, {50, -1}, 150, {}},
      // From (100,148) to (110,158): x at row 150 is 100 + (2 * 10) / 10 = 102.
      {"clipped at the last row",
       {100, 148},
       {110, 158},
       150,
       {{148, 100}, {149, 101}, {150, 102}}},
      {"below the last row", {0, 151}, {10, 170}, 150, {}},
      {"last row as parameter", {40, 197}, {40, 260}, 199, {{197, 40}, {198, 40}, {199, 40}}},
      // Clipping truncates toward zero: (-7 * -1) / 2 = 3, so x1 = 0 - 3.
      {"clip truncates toward zero", {0, -1}, {-7, 1}, 150, {{0, -3}, {1, -7}}},
      {"upward edge spans its rows", {10, 3}, {10, 1}, 150, {{1, 10}, {2, 10}, {3, 10}}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh table; rows written by the case before would otherwise be listed too.
    RowTable table = untouched_table();
    rasterise_edge(table, c.last_row, c.from, c.to);
    EXPECT_EQ(written_rows(table), c.rows) << c.name;
  }
}

// The walk as described, one pixel step at a time, for comparison.
RowTable reference_walk(int last_row, int x1, int y1, int x2, int y2) {
  // The upper end must come first (y1 <= y2): unlike rasterise_edge, this walk does not swap the
  // ends.
  RowTable table = untouched_table();
  if (y1 < 0) {
    if (y2 < 0) return table;
    // Here y1 < 0 <= y2, so the divisor is at least 1. The top is clipped first and the bottom
    // clip below starts from the clipped x1 and y1, as in rasterise_edge: the divisions truncate,
    // so another order could give another x.
    x1 = x1 - ((x2 - x1) * y1) / (y2 - y1);
    y1 = 0;
  }
  if (y1 > last_row) return table;
  if (y2 > last_row) {
    x2 = x1 + ((last_row - y1) * (x2 - x1)) / (y2 - y1);
    y2 = last_row;
  }
  const auto put = [&table](int row, int x) { table[row] = static_cast<int16_t>(x); };
  if (x1 == x2) {
    for (int row = y1; row <= y2; ++row) put(row, x1);
    return table;
  }
  if (y1 == y2) {
    put(y1, x1);
    return table;
  }
  const int sx = x2 > x1 ? 1 : -1;
  const int dx = std::abs(x2 - x1);
  const int dy = y2 - y1;
  const bool x_major = dx >= dy;
  const int major = x_major ? dx : dy;
  const int minor = x_major ? dy : dx;
  // Edge (0,0) to (10,3) starts with error 2 * 3 - 10 = -4. The first step raises it to 2, so the
  // second step, at x = 2, moves onto row 1.
  int error = 2 * minor - major;
  int x = x1;
  int row = y1;
  put(row, x);
  for (int step = 0; step < major; ++step) {
    // A row-major row takes the x from before its step. For (0,0) to (2,6) the second step moves x
    // to 1 but still writes 0 on row 2; row 3 is the first to get 1.
    const int x_before = x;
    const bool minor_step = error >= 0;
    error += minor_step ? 2 * minor - 2 * major : 2 * minor;
    if (x_major) {
      x += sx;
      if (minor_step) put(++row, x);
    } else {
      if (minor_step) x += sx;
      put(++row, x_before);
    }
  }
  // The end row takes x2 whatever the walk left there: for (0,0) to (10,3) the walk steps onto row
  // 3 at x = 9, and this makes it 10.
  put(y2, x2);
  return table;
}

TEST(RasteriseEdge, MatchesThePixelWalkOnRandomEdges) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(-400, 700);
  std::uniform_int_distribution<int> wide(-32768, 32767);
  for (int i = 0; i < 20000; ++i) {
    // Every fourth edge thousands of pixels wide, as near a camera.
    const auto x_at = [&] { return i % 4 == 0 ? wide(random) : coordinate(random); };
    // A third of the range gives rows -133 to 233, so edges cross row 0 and the last row, or miss
    // the table altogether.
    int x1 = x_at(), y1 = coordinate(random) / 3, x2 = x_at(), y2 = coordinate(random) / 3;
    // The reference needs the upper end first, so this loop tries only level and downward edges;
    // the upward one is in the case table.
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // Odd rounds stop at row 150 and even ones at 199, so the wide edges, every fourth round, run
    // with 199.
    const int last_row = i % 2 ? 150 : 199;
    RowTable table = untouched_table();
    rasterise_edge(table, last_row, {static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
                   {static_cast<int16_t>(x2), static_cast<int16_t>(y2)});
    // Whole tables are compared, so a row written outside the edge fails as well as a wrong x.
    ASSERT_EQ(table, reference_walk(last_row, x1, y1, x2, y2))
        << x1 << "," << y1 << " " << x2 << "," << y2;
  }
}

TEST(RasteriseEdge, ExtremeCoordinatesStayInTheTable) {
  RowTable table = untouched_table();
  // Both axes span 65535, and the clipping product 65535 * 32768 = 2147450880 still fits in a
  // signed 32-bit integer.
  rasterise_edge(table, 150, {-32768, -32768}, {32767, 32767});
  for (int row = 0; row <= 150; ++row) EXPECT_NE(table[row], kUntouched) << row;
  for (int row = 151; row < kRowTableSize; ++row) EXPECT_EQ(table[row], kUntouched) << row;
  // Row 0 lies halfway: x = -32768 + 65535 * 32768 / 65535.
  EXPECT_EQ(table[0], 0);
}

// The order of the members matters: the machine is built on the host, and the pages on the
// machine.
struct QuadFillTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  UnchainedPages pages{machine};

  QuadFillTest() {
    // The BIOS mode has to be set before the pages switch away from it. After the switch page 1 is
    // the back page, which is why most tests look for their pixels there.
    machine.bios().set_video_mode(0x13);
    pages.switch_from_mode13();
  }
  uint8_t pixel(int page, int x, int y) {
    // Column x lies in plane x & 3 at byte x / 4 of its row: x = 130 is plane 2, byte 32.
    return machine.vga().plane_byte(
        x & 3, static_cast<uint16_t>(kPageOffsets[page] + kRowBytes * y + x / 4));
  }
  // Every pixel of the screen on `page` that is not 0.
  std::vector<std::pair<int, int>> coloured(int page) {
    std::vector<std::pair<int, int>> pixels;
    // The pixels are listed row by row from the top and left to right within a row; expected lists
    // must have the same order.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (pixel(page, x, y) != 0) pixels.emplace_back(x, y);
      }
    }
    return pixels;
  }
};

TEST_F(QuadFillTest, AFlatQuadIsThePixelOfItsTopCorner) {
  QuadFill fill(pages, 150, 24);
  // All corners on one row: both chains stop after their first edge, and a
  // horizontal edge gives its row the x of its start, the top corner.
  fill.fill({{{130, 10}, {100, 10}, {100, 10}, {130, 10}}}, 7);
  // Band row 10 is screen row 34, since the band starts at 24. Both chains store 130 for that row,
  // so the span is one pixel wide although the corners reach back to 100.
  EXPECT_EQ(coloured(1), (std::vector<std::pair<int, int>>{{130, 34}}));
}

TEST_F(QuadFillTest, RectangleCoversItsRowsAndColumns) {
  QuadFill fill(pages, 150, 24);
  // The eight left columns take each column-in-byte position twice. Widths 1 to 13 give spans
  // within one byte and spans with 0, 1 or 2 whole bytes between the end bytes, so both the 16-bit
  // fill and the odd last byte are used.
  for (int left = 0; left < 8; ++left) {
    for (int width = 1; width < 14; ++width) {
      // Without this, pixels of earlier rectangles would stay in the list.
      pages.fill_rows(1, 0, 199, 0);
      // Both columns are part of the rectangle, so width 1 makes l and r equal.
      const int16_t l = static_cast<int16_t>(left + 40),
                    r = static_cast<int16_t>(left + 40 + width - 1);
      fill.fill({{{r, 5}, {l, 5}, {l, 7}, {r, 7}}}, 9);
      std::vector<std::pair<int, int>> expected;
      for (int y = 29; y <= 31; ++y) {
        for (int x = l; x <= r; ++x) expected.emplace_back(x, y);
      }
      ASSERT_EQ(coloured(1), expected) << left << " " << width;
      EXPECT_EQ(pixel(1, l, 30), 9);
    }
  }
}

TEST_F(QuadFillTest, DrawsOnTheBackPageOnly) {
  QuadFill fill(pages, 150, 24);
  pages.flip();  // page 0 becomes the back page
  fill.fill({{{20, 0}, {10, 0}, {10, 3}, {20, 3}}}, 5);
  EXPECT_EQ(coloured(1).size(), 0u);
  // Columns 10 to 20 and rows 0 to 3 both count their ends: 11 * 4 = 44.
  EXPECT_EQ(coloured(0).size(), 44u);
  EXPECT_EQ(pixel(0, 10, 24), 5);
}

TEST_F(QuadFillTest, ClipsToColumnsAndRows) {
  QuadFill fill(pages, 150, 24);
  // Far beyond every edge of the band.
  fill.fill({{{30000, -30000}, {-30000, -30000}, {-30000, 30000}, {30000, 30000}}}, 3);
  const auto pixels = coloured(1);
  // Band rows 0 to 150 are 151 rows, shown on screen rows 24 to 174.
  ASSERT_EQ(pixels.size(), 320u * 151u);
  EXPECT_EQ(pixels.front(), std::make_pair(0, 24));
  EXPECT_EQ(pixels.back(), std::make_pair(319, 174));
  EXPECT_EQ(coloured(0).size(), 0u);
}

TEST_F(QuadFillTest, PartlyOutsideIsClippedAtEachSide) {
  QuadFill fill(pages, 150, 24);
  fill.fill({{{5, 148}, {-8, 148}, {-8, 153}, {5, 153}}}, 2);  // left and bottom
  fill.fill({{{330, -3}, {317, -3}, {317, 1}, {330, 1}}}, 4);  // right and top
  std::vector<std::pair<int, int>> expected;
  for (int y = 24; y <= 25; ++y) {
    for (int x = 317; x <= 319; ++x) expected.emplace_back(x, y);
  }
  for (int y = 172; y <= 174; ++y) {
    for (int x = 0; x <= 5; ++x) expected.emplace_back(x, y);
  }
  // The pairs hold x first, but coloured() lists by row first; the default comparison of pairs
  // would sort by column.
  std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
    return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
  });
  EXPECT_EQ(coloured(1), expected);
}

TEST_F(QuadFillTest, OutsideTheBandDrawsNothing) {
  QuadFill fill(pages, 150, 24);
  struct Case {
    const char* name;
    std::array<ScreenPoint, 4> corners;
  };
  // Row 0 belongs to the band, yet a quad whose bottom corner is on it draws nothing: fill returns
  // when the bottom is at or above row 0.
  const Case cases[] = {
      {"bottom on row 0", {{{10, -5}, {0, -5}, {0, 0}, {10, 0}}}},
      {"top below the last row", {{{10, 151}, {0, 151}, {0, 160}, {10, 160}}}},
      {"left of column 0", {{{-1, 10}, {-9, 10}, {-9, 20}, {-1, 20}}}},
      {"right of column 319", {{{400, 10}, {320, 10}, {320, 20}, {400, 20}}}},
  };
  // The page is not cleared between the cases, so one that draws makes the later ones fail too;
  // the first name reported is the one to look at.
  for (const Case& c : cases) {
    fill.fill(c.corners, 6);
    EXPECT_EQ(coloured(1).size(), 0u) << c.name;
  }
}

TEST_F(QuadFillTest, WholeScreenBandForTheTunnel) {
  // Last row 199 from screen row 0 is the tallest band the constructor accepts.
  QuadFill fill(pages, 199, 0);
  fill.fill({{{319, -40}, {0, -40}, {0, 400}, {319, 400}}}, 1);
  EXPECT_EQ(coloured(1).size(), 320u * 200u);
}

// The tunnel's fill over the whole screen: rows 0 to 199, first screen row 0.
struct BandCase {
  const char* name;
  std::array<ScreenPoint, 4> corners;
  int first_row;  // -1: nothing drawn
  // The last row drawn, itself included; it is not looked at when first_row is -1.
  int last_row;
};

// GoogleTest allows only letters, digits and underscores in the name of a parameterised test, so
// the spaces have to go. The names must also differ from one another.
std::string band_case_name(const ::testing::TestParamInfo<BandCase>& band) {
  std::string name = band.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// QuadFillTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
struct WholeScreenBand : QuadFillTest, ::testing::WithParamInterface<BandCase> {};

TEST_P(WholeScreenBand, RowsDrawn) {
  const BandCase& c = GetParam();
  QuadFill fill(pages, 199, 0);
  const int page = pages.back_page();
  fill.fill(c.corners, 7);
  for (int y = 0; y < kScreenHeight; ++y) {
    // The band starts at screen row 0, so y serves as band row and screen row alike.
    const bool drawn = c.first_row >= 0 && y >= c.first_row && y <= c.last_row;
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = drawn && x >= 10 && x <= 20;
      ASSERT_EQ(pixel(page, x, y), inside ? 7 : 0) << c.name << " " << x << "," << y;
    }
  }
}

// Every quad here spans columns 10 to 20, which RowsDrawn takes for granted. The cases sit on both
// sides of each limit: a bottom on row 0 draws nothing and on row 1 draws rows 0 and 1; a top on
// row 199 draws that row and on row 200 nothing.
INSTANTIATE_TEST_SUITE_P(
    WholeScreen, WholeScreenBand,
    ::testing::Values(
        BandCase{"above row 0", {{{20, -30}, {10, -30}, {10, -2}, {20, -2}}}, -1, 0},
        BandCase{"bottom on row 0", {{{20, -30}, {10, -30}, {10, 0}, {20, 0}}}, -1, 0},
        BandCase{"bottom on row 1", {{{20, -30}, {10, -30}, {10, 1}, {20, 1}}}, 0, 1},
        BandCase{"top on row 199", {{{20, 199}, {10, 199}, {10, 240}, {20, 240}}}, 199, 199},
        BandCase{"top below row 199", {{{20, 200}, {10, 200}, {10, 240}, {20, 240}}}, -1, 0},
        BandCase{"across the screen", {{{20, -900}, {10, -900}, {10, 900}, {20, 900}}}, 0, 199}),
    band_case_name);

TEST_F(QuadFillTest, ConvexQuadsSetExactlyTheirSpansOverAPattern) {
  // Every pixel checked against the spans taken pixel by pixel from the
  // corner chains, over a background the byte masks must leave alone.
  constexpr int kLastRow = 150;
  constexpr int kFirstScreenRow = 24;
  QuadFill fill(pages, kLastRow, kFirstScreenRow);
  // The values are 1 to 13, never 0 and never a fill colour (100 to 149), and columns next to each
  // other differ, so a pixel wrongly written or wrongly left alone shows.
  const auto background = [](int x, int y) {
    return static_cast<uint8_t>(1 + (x * 7 + y * 3) % 13);
  };
  std::mt19937 random(17);
  // Centres may lie outside the band and radii reach 200, so quads are also cut at the sides or
  // miss the screen. The x stay within -260 to 580 and so never equal kUntouched.
  std::uniform_int_distribution<int> centre_x(-60, 380), centre_y(-40, 190), radius(1, 200),
      angle(0, 359);
  for (int round = 0; round < 300; ++round) {
    // The expected picture and page 1 are both laid out afresh each round, so no quad carries over
    // into the next.
    std::vector<uint8_t> expected(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        expected[static_cast<std::size_t>(y * kScreenWidth + x)] = background(x, y);
        // Each pixel needs its own plane selected; a wider mask would also change its neighbours
        // in the same byte.
        pages.set_map_mask(static_cast<uint8_t>(1 << (x & 3)));
        machine.vga().write8(static_cast<uint16_t>(kPageOffsets[1] + kRowBytes * y + x / 4),
                             background(x, y));
      }
    }
    // A convex quad: four corners around a circle, in boundary order either
    // way round.
    std::array<int, 4> angles;
    for (int& a : angles) a = angle(random);
    std::sort(angles.begin(), angles.end());
    // Reversing the corners swaps the sides, so the forward chain is the left one in some rounds
    // and the right one in others.
    if (round % 2) std::reverse(angles.begin(), angles.end());
    const int cx = centre_x(random), cy = centre_y(random), r = radius(random);
    std::array<ScreenPoint, 4> corners;
    for (int i = 0; i < 4; ++i) {
      const double a = angles[i] * 3.14159265358979 / 180;
      corners[i] = {static_cast<int16_t>(cx + std::lround(r * std::cos(a))),
                    static_cast<int16_t>(cy + std::lround(r * std::sin(a)))};
    }
    const uint8_t colour = static_cast<uint8_t>(100 + round % 50);
    fill.fill(corners, colour);

    int top = 0;
    int bottom_y = corners[0].y;
    for (int i = 1; i < 4; ++i) {
      // As in fill, the first of several equally high corners is the top; another choice would
      // start the chains elsewhere.
      if (corners[i].y < corners[top].y) top = i;
      bottom_y = std::max<int>(bottom_y, corners[i].y);
    }
    // The expected spans come from rasterise_edge itself, so this test checks the chains, clipping
    // and plane masks of fill. The x of the edges are checked by the RasteriseEdge tests.
    RowTable a = untouched_table(), b = untouched_table();
    // The test for the top corner lets the first edge run even when all corners share one row, as
    // the do-while in fill does.
    for (int at = top; at == top || corners[at].y != bottom_y; at = (at + 1) & 3) {
      rasterise_edge(a, kLastRow, corners[at], corners[(at + 1) & 3]);
    }
    // Adding 3 modulo 4 goes one corner back: from 0 to 3, from 3 to 2.
    for (int at = top; at == top || corners[at].y != bottom_y; at = (at + 3) & 3) {
      rasterise_edge(b, kLastRow, corners[at], corners[(at + 3) & 3]);
    }
    if (bottom_y > 0 && corners[top].y <= kLastRow) {
      for (int row = std::max<int>(corners[top].y, 0); row <= std::min(bottom_y, kLastRow); ++row) {
        // Each chain has to write every row between top and bottom. fill keeps its tables from
        // quad to quad, so a gap would bring in an x of an earlier one.
        ASSERT_NE(a[row], kUntouched);
        ASSERT_NE(b[row], kUntouched);
        // A row wholly outside gives an empty loop: with both x at -20 it would run from 0 to -20.
        for (int x = std::max<int>(std::min(a[row], b[row]), 0);
             x <= std::min<int>(std::max(a[row], b[row]), 319); ++x) {
          expected[static_cast<std::size_t>((kFirstScreenRow + row) * kScreenWidth + x)] = colour;
        }
      }
    }
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The whole screen is compared, so the pixels beside a span in its end bytes and the rows
        // outside the band must still show the background.
        ASSERT_EQ(pixel(1, x, y), expected[static_cast<std::size_t>(y * kScreenWidth + x)])
            << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(QuadFillTest, DegenerateQuadsNeverLeaveTheBand) {
  QuadFill fill(pages, 150, 24);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> near(-100, 420);
  for (int i = 0; i < 3000; ++i) {
    std::array<ScreenPoint, 4> corners;
    for (ScreenPoint& corner : corners) {
      // About one corner in four may be anywhere in the 16-bit range; the others stay near the
      // screen, so many quads mix both kinds and cross themselves or run upward.
      const bool wild = random() % 4 == 0;
      corner.x = static_cast<int16_t>(wild ? any(random) : near(random));
      corner.y = static_cast<int16_t>(wild ? any(random) : near(random) / 2);
    }
    // The colour is never 0 and the page is not cleared, so a stray pixel from any round is still
    // there for the check after the loop.
    fill.fill(corners, static_cast<uint8_t>(1 + i % 200));
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    // The band, screen rows 24 to 24 + 150 = 174, may hold anything.
    if (y >= 24 && y <= 174) continue;
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixel(1, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(coloured(0).size(), 0u);
}

TEST(QuadFillBand, RejectsABandOffTheScreen) {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  UnchainedPages pages{machine};
  // Row 50 + 150 = 200 is one past the last screen row, 199. No video mode is needed, as the
  // constructor only compares the numbers and keeps them.
  EXPECT_THROW(QuadFill(pages, 150, 50), std::invalid_argument);
  EXPECT_THROW(QuadFill(pages, 200, 0), std::invalid_argument);
  EXPECT_NO_THROW(QuadFill(pages, 199, 0));
}

}  // namespace
}  // namespace intro

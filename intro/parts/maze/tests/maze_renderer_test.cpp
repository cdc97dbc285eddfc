// The maze's frame pieces: the column-scaling tables, the vertex transform,
// the wall list and its sort, the wall traces and the column drawing.
#include "intro/parts/maze/maze_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "machine/testing/scripted_host.h"

namespace intro::maze {
namespace {

struct Tables {
  std::vector<uint8_t> steps = std::vector<uint8_t>(kScalingBlockBytes, 0xCD);
  std::vector<uint8_t> counts = std::vector<uint8_t>(kScalingBlockBytes, 0xCD);
  ScalingTables tables{steps.data(), counts.data()};
  Tables() { tables.build(); }
  std::vector<int> row(int k) const {
    std::vector<int> entries;
    for (int j = 0; j < k; ++j) entries.push_back(tables.count(k, j));
    return entries;
  }
};

const Tables& built() {
  static const Tables tables;
  return tables;
}

TEST(ScalingTables, TellingRows) {
  const Tables& t = built();
  EXPECT_EQ(t.row(1), (std::vector<int>{75}));
  EXPECT_EQ(t.row(2), (std::vector<int>{38, 75}));
  EXPECT_EQ(t.row(3), (std::vector<int>{25, 50, 50}));
  EXPECT_EQ(t.row(4), (std::vector<int>{19, 38, 37, 38}));
  std::vector<int> ten(10, 15);
  ten[0] = 8;
  EXPECT_EQ(t.row(10), ten);
}

TEST(ScalingTables, SumsAndStepsOfEveryTable) {
  const Tables& t = built();
  for (int k = 1; k < kScalingTables; ++k) {
    const std::vector<int> row = t.row(k);
    const int sum = std::accumulate(row.begin(), row.end(), 0);
    if (k == 10) {
      EXPECT_EQ(sum, 143);
    } else if (k == 75) {
      EXPECT_EQ(sum, 149);
    } else if (k >= 76) {
      EXPECT_EQ(sum, 150) << k;
    }
    EXPECT_LE(sum, 150) << k;
    for (int j = 0; j < k; ++j) {
      EXPECT_GE(row[j], 1) << k << "," << j;
      EXPECT_EQ(t.tables.step(k, j), 150 * row[j]) << k << "," << j;
    }
  }
}

TEST(ScalingTables, WordsPastEachTableReadZero) {
  // The top trace reads one entry past its table; the blocks held other
  // bytes before the build.
  const Tables& t = built();
  for (int k = 0; k < kScalingTables; ++k) {
    for (int j = k; j < kScalingTables; ++j) {
      ASSERT_EQ(t.tables.count(k, j), 0) << k << "," << j;
      ASSERT_EQ(t.tables.step(k, j), 0) << k << "," << j;
    }
  }
  EXPECT_TRUE(std::all_of(t.counts.begin() + kScalingTables * kScalingSlotBytes, t.counts.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST(TransformVertex, HandComputedProjections) {
  struct Case {
    int16_t x, y, h;
    Camera camera;
    int16_t side, depth, up, column, row;
  };
  // heading 0 (cos 2047): u = 100, v = 20; side = 40940 >> 8, depth = 204700 >> 8,
  // d = 399 + 30; column 10176 / 429 + 160, row -28160 / 429 (toward zero) + 69.
  // heading 90 (sin 2047): side = -204700 >> 8 = -800 (the shift rounds down),
  // depth = 159, d = 109; column -51200 / 109 + 160, row -28160 / 109 + 69.
  for (const Case& c : {Case{90, 22, -50, {80, -16, 0, -5}, 159, 799, -55, 183, 4},
                        Case{90, 22, -50, {80, -16, 90, -5}, -800, 159, -55, -309, -189},
                        Case{0, 0, 50, {800, 0, 0, 0}, 0, 799, 50, 160, 69 + 25600 / 429}}) {
    ViewVertex out;
    transform_vertex(c.x, c.y, c.h, c.camera, out);
    EXPECT_FALSE(out.behind);
    EXPECT_EQ(out.side, c.side);
    EXPECT_EQ(out.depth, c.depth);
    EXPECT_EQ(out.up, c.up);
    EXPECT_EQ(out.column, c.column);
    EXPECT_EQ(out.row, c.row);
  }
}

TEST(TransformVertex, BehindKeepsTheLastScreenPosition) {
  ViewVertex out;
  out.column = 123;
  out.row = -45;
  // u = -8: depth = -16376 >> 8 = -64, d = -32 + 30 = -2.
  transform_vertex(-8, 0, -50, {}, out);
  EXPECT_TRUE(out.behind);
  EXPECT_EQ(out.depth, -64);
  EXPECT_EQ(out.column, 123);
  EXPECT_EQ(out.row, -45);
  // u = -7: depth = -56, d = 2: in front, just.
  transform_vertex(-7, 0, -50, {}, out);
  EXPECT_FALSE(out.behind);
  EXPECT_EQ(out.column, 160);
  EXPECT_EQ(out.row, 512 * -50 / 2 + 69);
}

TEST(TransformVertex, ScreenPositionsBeyondSixteenBitsSaturate) {
  ViewVertex out;
  // d = 2, side = 2047000 >> 8 = 7996: column 64 * 7996 / 2 + 160.
  transform_vertex(-7, 1000, -50, {}, out);
  EXPECT_EQ(out.column, 32767);
  transform_vertex(-7, -1000, 50, {0, 0, 0, 20000}, out);
  EXPECT_EQ(out.column, -32768);
  EXPECT_EQ(out.row, 32767);
}

// The sort as defined: each position against itself and every later one,
// exchanged when its key is at least the other's.
void reference_sort(std::vector<WallEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i; j < entries.size(); ++j) {
      if (entries[i].key >= entries[j].key) std::swap(entries[i], entries[j]);
    }
  }
}

TEST(ExchangeSort, MatchesTheDefinitionWithManyEqualKeys) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 400; ++trial) {
    const int size = trial < 32 ? trial : static_cast<int>(random() % 245);
    const int distinct = std::array{1, 2, 3, 7, 20, 300, 65536}[trial % 7];
    std::vector<WallEntry> entries;
    for (int i = 0; i < size; ++i) {
      const auto key = static_cast<int16_t>(static_cast<int>(random() % distinct) - distinct / 2);
      entries.push_back(
          {key, static_cast<uint8_t>(random() % 256), static_cast<uint8_t>(random() % 2)});
    }
    std::vector<WallEntry> expected = entries;
    reference_sort(expected);
    exchange_sort(entries);
    ASSERT_EQ(entries, expected) << size << " " << distinct;
  }
}

TEST(ExchangeSort, EqualKeysAreExchanged) {
  // Position 0 takes wall 1, then wall 2; position 1 then takes wall 1
  // back from position 2: equal keys come out in reverse order.
  std::vector<WallEntry> entries = {{5, 0, 0}, {5, 1, 0}, {5, 2, 1}};
  exchange_sort(entries);
  EXPECT_EQ(entries, (std::vector<WallEntry>{{5, 2, 1}, {5, 1, 0}, {5, 0, 0}}));
}

TEST(ShadeForKey, ThresholdsAreReachedSigned) {
  EXPECT_EQ(shade_for_key(-30000), 0);
  EXPECT_EQ(shade_for_key(1999), 0);
  EXPECT_EQ(shade_for_key(2000), 16);
  EXPECT_EQ(shade_for_key(4999), 16);
  EXPECT_EQ(shade_for_key(5000), 32);
  EXPECT_EQ(shade_for_key(11000), 64);
  EXPECT_EQ(shade_for_key(16999), 80);
  EXPECT_EQ(shade_for_key(17000), 96);
  EXPECT_EQ(shade_for_key(32767), 96);
}

// A level wall seen square on: top corners at rows 60, bottom at 160.
WallCorners flat(int xa, int xb, int32_t top = 60, int32_t bottom = 160) {
  return {static_cast<int16_t>(xa), static_cast<int16_t>(xb), top, top, bottom, bottom};
}

struct RejectionCase {
  int16_t xa, xb;
  bool drawn;
};
class Rejection : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(Rejection, AgainstTheOpenWindow) {
  WallTrace trace;
  const RejectionCase c = GetParam();
  EXPECT_EQ(trace_wall(flat(c.xa, c.xb), kOpenWindow, built().tables, trace), c.drawn)
      << c.xa << " " << c.xb;
}

INSTANTIATE_TEST_SUITE_P(
    Corners, Rejection,
    ::testing::Values(RejectionCase{0, 31, false},     // both left of pixel 32
                      RejectionCase{31, 0, false},     //
                      RejectionCase{20, 60, true},     // one inside
                      RejectionCase{284, 300, false},  // both at or past byte column 71
                      RejectionCase{283, 300, true},   //
                      RejectionCase{-5, -1, false},    // negative counts as far right
                      RejectionCase{-60, 40, true},    // one far right, one inside
                      RejectionCase{-60, 10, true},    // one far right, one left: a span
                      RejectionCase{290, -3, false}));

struct LimitCase {
  WallCorners corners;
  bool drawn;
};
class TopEdgeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TopEdgeLimit, OneHundredFiftyRowsOrColumnsAreNotDrawn) {
  WallTrace trace;
  EXPECT_EQ(trace_wall(GetParam().corners, kOpenWindow, built().tables, trace), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Edges, TopEdgeLimit,
                         ::testing::Values(LimitCase{flat(60, 209), true},
                                           LimitCase{flat(60, 210), false},
                                           LimitCase{flat(209, 60), true},
                                           LimitCase{flat(210, 60), false},
                                           LimitCase{{100, 110, 200, 51, 260, 280}, true},
                                           LimitCase{{100, 110, 200, 50, 260, 280}, false},
                                           LimitCase{{100, 110, 50, 200, 280, 260}, false}));

TEST(TraceWall, ARightwardLevelTraceStepsFromTheFirstCornerOn) {
  WallTrace trace;
  // 100 columns from pixel 100: the first x step comes before the first
  // record, so the columns are pixels 101 to 200, the last one dropped
  // (at most `major` columns).
  ASSERT_TRUE(trace_wall(flat(100, 200), kOpenWindow, built().tables, trace));
  EXPECT_EQ(trace.major, 100);
  ASSERT_EQ(trace.columns.size(), 100u);
  int texture = 0;
  for (int i = 0; i < 100; ++i) {
    const WallColumn& column = trace.columns[i];
    const int x = 101 + i;
    texture += built().tables.count(100, i);
    EXPECT_EQ(column.plane, 1 << (x % 4)) << i;
    EXPECT_EQ(column.offset, 80 * 60 + x / 4) << i;
    EXPECT_EQ(column.top_row, 60);
    EXPECT_EQ(column.texture, texture) << i;
    EXPECT_EQ(column.height, 100);
    EXPECT_FALSE(column.magnify);
  }
}

TEST(TraceWall, TextureColumnsStayWithinZeroTo150) {
  // A rightward trace's columns end on texture column 150 (texel (150, r)
  // is (0, r + 1)), a leftward one's on 0; the trace's extra last step reads
  // the zero past its table.
  for (const int width : {76, 100, 149}) {
    WallTrace right, left;
    ASSERT_TRUE(trace_wall(flat(40, 40 + width), kOpenWindow, built().tables, right));
    ASSERT_TRUE(trace_wall(flat(40 + width, 40), kOpenWindow, built().tables, left));
    for (const WallTrace* trace : {&right, &left}) {
      for (const WallColumn& column : trace->columns) {
        EXPECT_GE(column.texture, 0);
        EXPECT_LE(column.texture, 150);
      }
    }
    EXPECT_EQ(right.columns.back().texture, 150) << width;
    EXPECT_EQ(left.columns.back().texture, 0) << width;
  }
}

TEST(TraceWall, StepsOutsideTheWindowRecordNothing) {
  WallTrace trace;
  const ViewWindow slit;  // byte columns 38 to 41
  ASSERT_TRUE(trace_wall(flat(100, 200), slit, built().tables, trace));
  ASSERT_FALSE(trace.columns.empty());
  for (const WallColumn& column : trace.columns) {
    EXPECT_GE(column.offset % 80, 38);
    EXPECT_LE(column.offset % 80, 41);
  }
  EXPECT_EQ(trace.columns.size(), 16u);
}

TEST(TraceWall, CornersAreExchangedSoTheTraceStartsLowerOnTheScreen) {
  WallTrace trace;
  // A's top at row 50, B's at 70: the trace runs from B (column 150) to A.
  ASSERT_TRUE(trace_wall({100, 150, 50, 70, 170, 150}, kOpenWindow, built().tables, trace));
  ASSERT_FALSE(trace.columns.empty());
  EXPECT_EQ(trace.columns.front().top_row, 70);
  EXPECT_LT(trace.columns.back().top_row, 52);
  EXPECT_LT(trace.columns.back().offset % 80, 150 / 4);
  // The bottom trace runs from under the exchanged A (row 170).
  EXPECT_EQ(trace.bottom_rows.front(), 170);
}

TEST(TraceWall, AColumnOver299RowsEndsItsWall) {
  WallTrace trace;
  // The top rises from row 120 to 40 and the bottom falls from 300 to 400:
  // heights grow from 180 past 299.
  ASSERT_TRUE(trace_wall({60, 200, 120, 40, 400, 300}, kOpenWindow, built().tables, trace));
  ASSERT_FALSE(trace.columns.empty());
  ASSERT_LT(trace.columns.size(), static_cast<std::size_t>(trace.major));
  for (const WallColumn& column : trace.columns) {
    EXPECT_LE(column.height, 299);
    EXPECT_EQ(column.magnify, column.height >= 150);
  }
  // Heights grow by at most 2 a step, so the column dropped after the last
  // one kept is the first over 299 rows.
  EXPECT_GE(trace.columns.back().height, 298);
}

TEST(TraceWall, BottomRowsWhenTheBottomEdgeIsSteeperThanTheTrace) {
  // major 1, len 3: the walk gives the first step row 62 and the second
  // none, which takes the row where the walk ends (60 + 4).
  WallTrace trace;
  ASSERT_TRUE(trace_wall({100, 101, 10, 10, 63, 60}, kOpenWindow, built().tables, trace));
  EXPECT_EQ(trace.major, 1);
  EXPECT_EQ(trace.bottom_rows, (std::vector<int32_t>{62, 64}));
  // major 0: no step gets a row from the walk.
  ASSERT_TRUE(trace_wall({100, 100, 10, 10, 60, 70}, kOpenWindow, built().tables, trace));
  EXPECT_EQ(trace.bottom_rows, (std::vector<int32_t>{70 - 11}));
  EXPECT_TRUE(trace.columns.empty());
}

// The column drawing on a machine, against the rule walked pixel by pixel.
struct ColumnTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  UnchainedPages pages{machine};
  MazeLayout layout;
  Texels picture{};
  std::unique_ptr<MazeRenderer> renderer;

  ColumnTest() {
    machine.bios().set_video_mode(0x13);
    pages.switch_from_mode13();
    for (std::size_t i = 0; i < picture.size() - 1; ++i)
      picture[i] = static_cast<uint8_t>((i * 7 + i / 150) % 15 + 1);
    renderer = std::make_unique<MazeRenderer>(pages, layout, built().tables, picture, picture);
  }
  uint8_t back(int plane, int32_t offset) {
    return machine.vga().plane_byte(plane,
                                    static_cast<uint16_t>(pages.back_page_offset() + offset));
  }
  // What the rule writes from the top row down, source row by output row.
  static std::vector<int> expected_rows(int height) {
    std::vector<int> rows;
    if (height < 150) {
      int source = 0;
      for (int j = 0; j < height; ++j) {
        rows.push_back(source);
        source += built().tables.count(height, j);
      }
      return rows;
    }
    const int m = height - 150;
    std::vector<int> run_ends;  // source rows after which a repeat follows
    int sum = 0;
    for (int i = 0; i < m; ++i) run_ends.push_back((sum += built().tables.count(m, i)) - 1);
    for (int source = 0; source < 150; ++source) {
      rows.push_back(source);
      if (std::find(run_ends.begin(), run_ends.end(), source) != run_ends.end())
        rows.push_back(source);
    }
    return rows;
  }
};

class ColumnHeights : public ColumnTest, public ::testing::WithParamInterface<int> {};

TEST_P(ColumnHeights, ShrinkAndMagnifyFollowTheirTables) {
  const int height = GetParam();
  WallColumn column;
  column.plane = 4;
  column.top_row = 25;
  column.offset = 80 * 25 + 40;
  column.texture = 37;
  column.height = static_cast<uint16_t>(height);
  column.magnify = height >= 150;
  renderer->draw_column(column, picture, 32);
  const std::vector<int> rows = expected_rows(height);
  ASSERT_EQ(static_cast<int>(rows.size()), height);
  for (int j = 0; j < 150; ++j) {
    const uint8_t want = j < height ? static_cast<uint8_t>(picture[37 + 150 * rows[j]] + 32) : 0;
    ASSERT_EQ(back(2, 80 * (25 + j) + 40), want) << "height " << height << " pixel " << j;
    ASSERT_EQ(back(1, 80 * (25 + j) + 40), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, ColumnHeights,
                         ::testing::Values(0, 1, 2, 10, 75, 76, 149, 150, 151, 160, 225, 226, 299));

TEST_F(ColumnTest, OnlyPageOffsets2000To14000AreWritten) {
  // A 299-row column from row 10 reaches row 308: rows 25 to 174 only.
  WallColumn column;
  column.plane = 1;
  column.top_row = 10;
  column.offset = 80 * 10 + 20;
  column.texture = 0;
  column.height = 299;
  column.magnify = true;
  renderer->draw_column(column, picture, 0);
  for (int row = 0; row < 200; ++row) {
    const bool inside = row >= 25 && row <= 174;
    EXPECT_EQ(back(0, 80 * row + 20) != 0, inside) << row;
  }
  // Nothing of the other page, nor above or below it.
  for (int offset = 0; offset < 0x10000; ++offset) {
    const int32_t page_offset = offset - pages.back_page_offset();
    if (page_offset >= 2000 && page_offset <= 14000) continue;
    ASSERT_EQ(machine.vga().plane_byte(0, static_cast<uint16_t>(offset)), 0) << offset;
  }
}

TEST_F(ColumnTest, TextureColumn150ReadsTheNextRowAndAZeroAfterThePicture) {
  WallColumn column;
  column.plane = 1;
  column.top_row = 25;
  column.offset = 80 * 25 + 30;
  column.texture = 150;
  column.height = 150;
  column.magnify = true;
  renderer->draw_column(column, picture, 16);
  for (int r = 0; r < 149; ++r) EXPECT_EQ(back(0, 80 * (25 + r) + 30), picture[150 * (r + 1)] + 16);
  EXPECT_EQ(back(0, 80 * (25 + 149) + 30), 16);
}

}  // namespace
}  // namespace intro::maze

// The committed maze data: the pictures and their palette, the layout and
// the flight script, with every figure they must keep and a flight that
// stays clear of the walls.
#include "intro/data/maze_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

namespace intro {
namespace {

using Rgb = std::array<int, 3>;

// Three bytes an entry: entry 255 starts at 16 + 765 = 781 and ends just before the pixels at 784.
Rgb palette_entry(int picture, int entry) {
  const auto block = maze_picture_block(picture);
  const std::size_t at = kMazePicturePaletteAt + 3u * static_cast<std::size_t>(entry);
  return {block[at], block[at + 1], block[at + 2]};
}

// The view runs to the end of the block, so it holds exactly the 150 x 150 pixels.
std::span<const uint8_t> pixels_of(int picture) {
  return maze_picture_block(picture).subspan(kMazePicturePixelsAt);
}

TEST(MazePictures, BlocksHoldARix3Image) {
  for (const int picture : {1, 2}) {
    const auto block = maze_picture_block(picture);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(block[i], 0) << picture;
    EXPECT_EQ(std::string(block.begin() + 6, block.begin() + 10), "RIX3");
    EXPECT_EQ(block[10] | block[11] << 8, 150);
    EXPECT_EQ(block[12] | block[13] << 8, 150);
    EXPECT_EQ(block[14], 0xAF);
    EXPECT_EQ(block[15], 0x00);
    // Palette components have 6 bits, so 63 is the highest.
    for (std::size_t i = kMazePicturePaletteAt; i < kMazePicturePixelsAt; ++i)
      ASSERT_LT(block[i], 64) << picture << " byte " << i;
  }
}

TEST(MazePictures, PaletteTellingEntries) {
  const std::pair<int, Rgb> telling[] = {
      {1, {0, 2, 4}},   {15, {12, 16, 14}},  {31, {10, 14, 12}},
      {111, {0, 4, 2}}, {128, {10, 16, 16}}, {142, {39, 44, 25}},
      {240, {0, 2, 2}}, {254, {0, 6, 0}},    {255, {63, 63, 63}}};
  // Only picture 2 is looked up here; a test below ties picture 1's palette to it in every entry
  // but 0.
  for (const auto& [entry, rgb] : telling) EXPECT_EQ(palette_entry(2, entry), rgb) << entry;
}

TEST(MazePictures, PaletteBandsDarkenStepByStep) {
  const Rgb black = {0, 0, 0};
  for (int band = 0; band < 8; ++band) {
    // The palette is two halves of eight bands of 16 entries. In the lower half the first entry of
    // each band is black, in the upper half the last one is.
    EXPECT_EQ(palette_entry(2, 16 * band), black) << band;
    // Band 7 is left out because its last entry, 143 + 112 = 255, is white.
    if (band < 7) {
      EXPECT_EQ(palette_entry(2, 143 + 16 * band), black) << band;
    }
  }
  for (const int base : {0, 128}) {
    for (int band = 0; band < 7; ++band) {
      for (int e = 1; e < 15; ++e) {
        // Compares an entry with the one 16 further on, in the next band: with base 128, band 6
        // and e = 14 that is 238 against 254.
        const Rgb light = palette_entry(2, base + 16 * band + e);
        const Rgb dark = palette_entry(2, base + 16 * (band + 1) + e);
        for (int c = 0; c < 3; ++c) EXPECT_LE(dark[c], light[c]) << base << " " << band << " " << e;
        // An entry that is already black cannot get darker; any other must lose brightness in at
        // least one component.
        if (light != black) {
          EXPECT_LT(dark[0] + dark[1] + dark[2], light[0] + light[1] + light[2]);
        }
      }
    }
  }
  // Each ramp brightens along its band.
  for (int e = 2; e < 15; ++e) {
    // With e from 2 to 14 this walks entries 1 to 14 and 129 to 142, the lightest band of each
    // half.
    const Rgb a = palette_entry(2, e - 1), b = palette_entry(2, e);
    const Rgb c = palette_entry(2, 127 + e), d = palette_entry(2, 128 + e);
    EXPECT_LE(a[0] + a[1] + a[2], b[0] + b[1] + b[2]) << e;
    EXPECT_LE(c[0] + c[1] + c[2], d[0] + d[1] + d[2]) << e;
  }
}

TEST(MazePictures, PictureOnesPaletteDiffersOnlyInEntryZero) {
  EXPECT_NE(palette_entry(1, 0), palette_entry(2, 0));
  for (int entry = 1; entry < 256; ++entry)
    EXPECT_EQ(palette_entry(1, entry), palette_entry(2, entry)) << entry;
}

TEST(MazePictures, ColoursUsed) {
  std::set<int> one(pixels_of(1).begin(), pixels_of(1).end());
  std::set<int> two(pixels_of(2).begin(), pixels_of(2).end());
  // Picture 1 draws from the lightest band of both halves, picture 2 from that of the lower half
  // and entry 16, which is black.
  for (const int colour : one) EXPECT_TRUE(colour <= 15 || (colour >= 128 && colour <= 142));
  for (const int colour : two) EXPECT_LE(colour, 16);
  EXPECT_TRUE(one.contains(0) && one.contains(142) && one.contains(128) && one.contains(1));
  EXPECT_TRUE(two.contains(0) && two.contains(16) && two.contains(15));
  EXPECT_GT(one.size(), 24u);
  EXPECT_GT(two.size(), 12u);
}

// Mean of red + green + blue over whole rows, both ends included, so the result lies between 0 and
// 189. Rows 0 to 2 are averaged over 450 pixels.
double luminance(int picture, int first_row, int last_row) {
  const auto pixels = pixels_of(picture);
  double sum = 0;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = 0; x < 150; ++x) {
      // Both pictures are looked up in picture 2's palette, so entry 0, where the palettes differ,
      // weighs the same in each.
      const Rgb rgb = palette_entry(2, pixels[static_cast<std::size_t>(150 * y + x)]);
      sum += rgb[0] + rgb[1] + rgb[2];
    }
  }
  return sum / (150.0 * (last_row - first_row + 1));
}

TEST(MazePictures, PanelIsLitAlongItsTopEdgeAndTheGrilleIsDarker) {
  EXPECT_GT(luminance(1, 0, 2), 1.3 * luminance(1, 0, 149));
  EXPECT_GT(luminance(1, 0, 2), luminance(1, 147, 149));
  EXPECT_LT(luminance(2, 0, 149), 0.7 * luminance(1, 0, 149));
}

// Decoded while the program starts, before any test runs. A layout that is refused therefore ends
// the program instead of failing a single test.
const MazeLayout& layout = maze_layout();

// A wall seen from above. key() puts the two ends in sorted order, so a wall compares equal
// whichever way it is drawn: (-600, -400) to (-640, -400) gets the key (-640, -400), (-600, -400).
// The list form of std::minmax returns copies, so the key does not refer to the temporary pairs.
struct Segment {
  int x0, y0, x1, y1;
  auto key() const { return std::minmax({std::pair{x0, y0}, std::pair{x1, y1}}); }
};

// The bottom edge lies straight below, as the next test checks, so the top corners are enough to
// describe a wall in plan.
Segment top_edge(const MazeWall& wall) {
  return {layout.x[wall.corners[0]], layout.y[wall.corners[0]], layout.x[wall.corners[1]],
          layout.y[wall.corners[1]]};
}

TEST(MazeLayout, EveryWallIsAnUprightPanel100UnitsHigh) {
  for (int i = 0; i < kMazeVertexCount; ++i)
    EXPECT_TRUE(layout.h[i] == -50 || layout.h[i] == 50) << i;
  for (int w = 0; w < kMazeWallCount; ++w) {
    const auto& c = layout.walls[w].corners;
    EXPECT_EQ(layout.h[c[0]], -50) << w;
    EXPECT_EQ(layout.h[c[1]], -50) << w;
    EXPECT_EQ(layout.h[c[2]], 50) << w;
    EXPECT_EQ(layout.h[c[3]], 50) << w;
    // C stands under B, D under A.
    EXPECT_EQ(std::tie(layout.x[c[2]], layout.y[c[2]]), std::tie(layout.x[c[1]], layout.y[c[1]]));
    EXPECT_EQ(std::tie(layout.x[c[3]], layout.y[c[3]]), std::tie(layout.x[c[0]], layout.y[c[0]]));
    // The walls are sorted by picture: 186 of picture 1, then 58 of picture 2. The two tests below
    // split the table at the same index.
    EXPECT_EQ(layout.walls[w].picture, w < 186 ? 1 : 2) << w;
  }
}

TEST(MazeLayout, FirstWallsExtentAndGrid) {
  const Segment wall0 = top_edge(layout.walls[0]), wall1 = top_edge(layout.walls[1]);
  EXPECT_EQ(std::tie(wall0.x0, wall0.y0, wall0.x1, wall0.y1), std::tuple(-600, -400, -640, -400));
  EXPECT_EQ(std::tie(wall1.x0, wall1.y0, wall1.x1, wall1.y1), std::tuple(-560, -400, -600, -400));
  EXPECT_EQ(*std::min_element(layout.x.begin(), layout.x.end()), -1240);
  EXPECT_EQ(*std::max_element(layout.x.begin(), layout.x.end()), 680);
  EXPECT_EQ(*std::min_element(layout.y.begin(), layout.y.end()), -440);
  EXPECT_EQ(*std::max_element(layout.y.begin(), layout.y.end()), 560);
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> seen;
  for (int w = 0; w < 186; ++w) {
    const Segment s = top_edge(layout.walls[w]);
    // A length of 40 along one axis and a first corner on the 40-unit grid put the second corner
    // on the grid as well.
    EXPECT_EQ(std::abs(s.x1 - s.x0) + std::abs(s.y1 - s.y0), 40) << w;
    EXPECT_TRUE(s.x0 == s.x1 || s.y0 == s.y1) << w;
    EXPECT_EQ(s.x0 % 40, 0) << w;
    EXPECT_EQ(s.y0 % 40, 0) << w;
    // insert() reports false for a key already present, so a wall stored again in the opposite
    // direction is caught too.
    EXPECT_TRUE(seen.insert(s.key()).second) << "wall " << w << " twice";
  }
}

TEST(MazeLayout, PillarsBlockAndDiamondsOfPictureTwo) {
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> expected;
  // Adds the outline of a rectangle as panels 40 units long. The sides must be multiples of 40, or
  // the last panel would stick out past the corner.
  const auto box = [&](int x0, int y0, int x1, int y1) {
    for (int x = x0; x < x1; x += 40) {
      expected.insert(Segment{x, y0, x + 40, y0}.key());
      expected.insert(Segment{x, y1, x + 40, y1}.key());
    }
    for (int y = y0; y < y1; y += 40) {
      expected.insert(Segment{x0, y, x0, y + 40}.key());
      expected.insert(Segment{x1, y, x1, y + 40}.key());
    }
  };
  for (const int x : {-840, -1040}) {
    // Eight pillars of one panel a side, 32 walls.
    for (const int y : {-200, -40, 120, 280}) box(x, y, x + 40, y + 40);
  }
  // The block is 3 panels by 4, so 14 walls.
  box(200, -40, 320, 120);
  // Each diamond has four slanted walls around its centre, 12 in all.
  for (const auto& [cx, cy] : {std::pair{320, -320}, std::pair{560, -320}, std::pair{560, -80}}) {
    expected.insert(Segment{cx - 40, cy, cx, cy - 40}.key());
    expected.insert(Segment{cx, cy - 40, cx + 40, cy}.key());
    expected.insert(Segment{cx + 40, cy, cx, cy + 40}.key());
    expected.insert(Segment{cx, cy + 40, cx - 40, cy}.key());
  }
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> found;
  for (int w = 186; w < kMazeWallCount; ++w) found.insert(top_edge(layout.walls[w]).key());
  EXPECT_EQ(found, expected);
  // 32 + 14 + 12 = 58, as many as the walls from 186 to 243. Since the sets are equal, none of
  // those walls can be there twice.
  EXPECT_EQ(expected.size(), 58u);
}

// Decoded at program start, like the layout above.
const MazeScript& script = maze_script();

// The script stores the negated camera position in eighths of a unit: the offset 2400 of entry 1
// puts the camera at x = -300.
double camera_x(int i) { return -script.x_offset[i] / 8.0; }
double camera_y(int i) { return -script.y_offset[i] / 8.0; }

TEST(MazeScript, TellingEntries) {
  EXPECT_EQ(std::tie(script.x_offset[0], script.y_offset[0], script.heading[0]),
            std::tuple(0, 0, 0));
  EXPECT_EQ(std::tie(script.x_offset[1], script.y_offset[1], script.heading[1]),
            std::tuple(2400, 0, 0));
  // The flight begins with a turn on the spot, 2 degrees an entry, up to 36 degrees at entry 19.
  for (int i = 2; i <= 19; ++i) {
    EXPECT_EQ(std::tie(script.x_offset[i], script.y_offset[i], script.heading[i]),
              std::tuple(2400, 0, 2 * (i - 1)));
  }
  EXPECT_EQ(std::tie(script.x_offset[1898], script.y_offset[1898], script.heading[1898]),
            std::tuple(2873, 688, 0));
  // The last 60 moves run straight along X: the offset falls by 16 each time, so the camera
  // advances 2 units.
  for (int i = 1898 - 60; i < 1898; ++i) {
    EXPECT_EQ(script.x_offset[i] - script.x_offset[i + 1], 16) << i;
    EXPECT_EQ(script.y_offset[i], 688);
  }
  for (const MazeScriptTable* table : {&script.x_offset, &script.y_offset, &script.heading})
    EXPECT_EQ((*table)[kMazeScriptEntries], -1);
}

TEST(MazeScript, Ranges) {
  // The end mark in the last place is no position, so the search stops before it.
  const auto [x_min, x_max] =
      std::minmax_element(script.x_offset.begin(), script.x_offset.end() - 1);
  const auto [y_min, y_max] =
      std::minmax_element(script.y_offset.begin(), script.y_offset.end() - 1);
  EXPECT_EQ(*x_min, -3318);
  EXPECT_EQ(*x_max, 9034);
  EXPECT_EQ(*y_min, -3254);
  EXPECT_EQ(*y_max, 2708);
}

TEST(MazeScript, HeadingsAndPace) {
  int on_the_spot = 0, turning = 0, straight = 0;
  for (int i = 1; i < kMazeScriptEntries; ++i) {
    ASSERT_EQ(script.heading[i] % 2, 0) << i;
    // Adding 360 keeps the difference positive across the wrap: from 358 to 0 gives 2, and from 0
    // to 358 gives 358, a turn of 2 degrees the other way.
    const int change = (script.heading[i] - script.heading[i - 1] + 360) % 360;
    ASSERT_TRUE(change == 0 || change == 2 || change == 358) << i;
    // Only the pace is exempt; the heading of entry 1 has been checked above.
    if (i == 1) continue;  // the jump to the start
    const double move = std::hypot(script.x_offset[i] - script.x_offset[i - 1],
                                   script.y_offset[i] - script.y_offset[i - 1]);
    // Moves are measured in eighths: a straight one is about 16, or 2 units, and one made while
    // turning about twice that. The bounds leave room for offsets that are whole numbers.
    if (change == 0) {
      EXPECT_GE(move, 14.5) << i;
      EXPECT_LE(move, 16.5) << i;
      ++straight;
    } else if (move == 0) {
      ++on_the_spot;
    } else {
      EXPECT_GE(move, 30) << i;
      EXPECT_LE(move, 33) << i;
      ++turning;
    }
  }
  EXPECT_GT(straight, 800);
  EXPECT_GT(turning, 400);
  EXPECT_GT(on_the_spot, 100);
}

// Projects the point onto the wall's line and clamps t to the wall's ends. For a wall from (0, 0)
// to (40, 0) and the point (50, 30), t = 1.25 becomes 1 and the distance is that to the end, about
// 31.6. The segment must not have length zero, as t is divided by its squared length.
double distance_to(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double t =
      std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - s.x0 - t * dx, py - s.y0 - t * dy);
}

// True if the move from a to b and the wall each have their ends on opposite sides of the other. A
// mere touch gives a product of 0 and does not count, nor does a move of length zero; the distance
// check in the test below covers those cases.
bool crosses(double ax, double ay, double bx, double by, const Segment& s) {
  // The sign tells on which side of the line from (x0, y0) to (x1, y1) the point lies; 0 means on
  // it.
  const auto side = [](double x0, double y0, double x1, double y1, double x, double y) {
    return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
  };
  const double d1 = side(s.x0, s.y0, s.x1, s.y1, ax, ay), d2 = side(s.x0, s.y0, s.x1, s.y1, bx, by);
  const double d3 = side(ax, ay, bx, by, s.x0, s.y0), d4 = side(ax, ay, bx, by, s.x1, s.y1);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

TEST(MazeScript, CameraKeepsClearOfEveryWall) {
  // 30 units from every wall at every entry, and no move from one entry to
  // the next (the jump to the start included) crosses a wall.
  double nearest = 1e9;
  for (int i = 0; i < kMazeScriptEntries; ++i) {
    for (int w = 0; w < kMazeWallCount; ++w) {
      const Segment s = top_edge(layout.walls[w]);
      const double d = distance_to(camera_x(i), camera_y(i), s);
      nearest = std::min(nearest, d);
      ASSERT_GE(d, 30) << "entry " << i << " wall " << w;
      if (i > 0) {
        // Two entries can both be 30 units clear of a wall and still lie on opposite sides of it,
        // as a long jump could, so the path between them is checked as well.
        ASSERT_FALSE(crosses(camera_x(i - 1), camera_y(i - 1), camera_x(i), camera_y(i), s))
            << "entry " << i << " wall " << w;
      }
    }
  }
  // A flight far outside the maze would pass all the checks above; this one makes it come within
  // 40 units of a wall at least once.
  EXPECT_LT(nearest, 40);
}

}  // namespace
}  // namespace intro

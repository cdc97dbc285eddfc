// One frame of the maze: the view window's clear, the transform and
// projection of every vertex, the depth order of the walls, and the walls
// drawn far to near as scaled, distance-shaded picture columns on the back
// page.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "intro/data/maze_data.h"
#include "intro/parts/common/unchained_pages.h"
#include "intro/parts/maze/maze.h"

namespace intro::maze {

inline constexpr int kWindowFirstRow = 25;
inline constexpr int kWindowMiddleRow = 100;  // first row of the lower half
inline constexpr int kWindowLastRow = 174;
inline constexpr uint8_t kUpperClearColour = 16;
inline constexpr uint8_t kLowerClearColour = 1;
// Page offsets that a wall pixel may be written at (rows 25 to 174).
inline constexpr int32_t kWriteWindowFirst = 2000;
inline constexpr int32_t kWriteWindowLast = 14000;
// A top edge of this many pixels or more is not drawn; a column of this many
// or more is magnified, not shrunk.
inline constexpr int kScaleLimit = 150;
// A column over this many pixels ends its wall.
inline constexpr int kMagnifyLimit = 299;

// The view window in byte columns: left to right inclusive and its width in
// units of 16 pixels. All three are signed words.
struct ViewWindow {
  int16_t left = 38;
  int16_t right = 41;
  int16_t width = 1;
  friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};
inline constexpr ViewWindow kOpenWindow{8, 71, 16};

// A vertex after the transform. A vertex behind the camera keeps the screen
// position of its last transform.
struct ViewVertex {
  int16_t side = 0;
  int16_t depth = 0;
  int16_t up = 0;
  int16_t column = 0;
  int16_t row = 0;  // window row; the page row is 30 more
  bool behind = false;
};

void transform_vertex(int16_t x, int16_t y, int16_t h, const Camera& camera, ViewVertex& out);

struct WallEntry {
  int16_t key = 0;
  uint8_t wall = 0;
  uint8_t behind = 0;
  friend bool operator==(const WallEntry&, const WallEntry&) = default;
};

// Ascending by key, as each position in turn exchanged with every later
// entry whose key is at most its own leaves them (equal keys are exchanged
// too).
void exchange_sort(std::span<WallEntry> entries);

// 16 for each of the thresholds 2000, 5000, ..., 17000 that the key reaches.
int shade_for_key(int16_t key);

// The column-scaling tables in their two DOS blocks: table k (k = 0 to 149)
// holds k words at byte 300 k of each block, counts in one, steps (150 times
// the count) in the other.
inline constexpr int kScalingTables = 150;
inline constexpr int kScalingSlotBytes = 300;
inline constexpr uint16_t kScalingBlockParagraphs = 2831;
inline constexpr std::size_t kScalingBlockBytes = 16u * kScalingBlockParagraphs;

class ScalingTables {
 public:
  ScalingTables(uint8_t* step_block, uint8_t* count_block)
      : steps_(step_block), counts_(count_block) {}

  // Clears both blocks, so every word past the k entries of a slot reads 0,
  // and builds every table by the Bresenham rule.
  void build();

  // Entry j of table k; j may reach 149 (the last word of a slot).
  uint16_t count(int k, int j) const { return word(counts_, k, j); }
  uint16_t step(int k, int j) const { return word(steps_, k, j); }

 private:
  static uint16_t word(const uint8_t* block, int k, int j) {
    const uint8_t* at = block + kScalingSlotBytes * k + 2 * j;
    return static_cast<uint16_t>(at[0] | at[1] << 8);
  }
  uint8_t* steps_;
  uint8_t* counts_;
};

// A picture's texels as the wall drawing reads them: the 22,500 pixel bytes
// and one byte after them. A top trace can end on texture column 150, whose
// texel (150, 149) is the byte after the pixels; it reads 0, as the six zero
// bytes that open the next picture's block give in the program's data.
using Texels = std::array<uint8_t, kMazePicturePixels + 1>;
Texels texels_of(std::span<const uint8_t, kMazePictureBlockBytes> block);

// The screen corners of one wall: columns of top corners A and B, page rows
// of A, B, C (bottom under B) and D (bottom under A).
struct WallCorners {
  int16_t xa = 0;
  int16_t xb = 0;
  int32_t ya = 0;
  int32_t yb = 0;
  int32_t yc = 0;
  int32_t yd = 0;
};

struct WallColumn {
  uint8_t plane = 1;   // map mask bit
  int32_t offset = 0;  // page offset of the top pixel
  int32_t top_row = 0;
  int32_t texture = 0;  // texture column, 0 to 150
  int32_t step = 0;     // the top trace's step that recorded it
  uint16_t height = 0;
  bool magnify = false;
};

// The wall as the top and bottom traces leave it: the columns to draw (with
// their heights) and one bottom row per step of the top trace.
struct WallTrace {
  int major = 0;
  std::vector<WallColumn> columns;
  std::vector<int32_t> bottom_rows;
};

// Rejection, corner exchange, both traces and the column heights. False if
// the wall is not drawn at all; the columns past one over 299 rows are
// dropped from `out.columns`.
bool trace_wall(const WallCorners& corners, const ViewWindow& window, const ScalingTables& tables,
                WallTrace& out);

class MazeRenderer {
 public:
  // The layout, the built tables and the texels must outlive the renderer.
  MazeRenderer(UnchainedPages& pages, const MazeLayout& layout, const ScalingTables& tables,
               const Texels& picture1, const Texels& picture2);

  // The window's clear, then the walls for `camera` (no flip).
  void draw_frame(const Camera& camera, const ViewWindow& window);
  void clear_window(const ViewWindow& window);
  void render(const Camera& camera, const ViewWindow& window);

  // One column on the back page: its plane, texels of column `texture`
  // from the picture, plus `shade`, only at page offsets 2000 to 14000.
  void draw_column(const WallColumn& column, const Texels& texels, int shade);

  const std::vector<ViewVertex>& vertices() const { return vertices_; }
  // Nearest first, as sorted; drawn from the back.
  const std::vector<WallEntry>& wall_order() const { return wall_order_; }

 private:
  void transform(const Camera& camera);
  void order_walls();
  void draw_wall(const WallEntry& entry, const ViewWindow& window);

  UnchainedPages& pages_;
  pc::Vga& vga_;
  const MazeLayout& layout_;
  const ScalingTables& tables_;
  std::array<const Texels*, 2> pictures_;
  std::vector<ViewVertex> vertices_;
  std::vector<WallEntry> wall_order_;
  WallTrace trace_;
  // Each output pixel's texel offset from the top of its picture column,
  // walked once from the tables: for a shrink to k pixels the sums of the
  // first j steps of table k, for a magnify by m the source row of each of
  // its 150 + m pixels.
  static constexpr int kMagnifyRows = 2 * kScaleLimit;
  std::vector<uint16_t> shrink_offsets_ = std::vector<uint16_t>(kScalingTables * kScalingTables);
  std::vector<uint8_t> magnify_rows_ = std::vector<uint8_t>(kScalingTables * kMagnifyRows);
};

}  // namespace intro::maze

#include "intro/parts/maze/maze_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "intro/data/trig_tables.h"

namespace intro::maze {

namespace {

constexpr int kCentreColumn = 160;
constexpr int kCentreRow = 69;
constexpr int kPageRowsBelowWindowRows = 30;  // the centre of projection is page row 99
constexpr int kNearOffset = 30;
constexpr uint16_t kGraphicsController = 0x3CE;
constexpr uint8_t kBitMaskIndex = 8;

// Screen positions of vertices just in front of the camera can exceed 16
// bits; they saturate, so a corner far off one side stays on that side.
int16_t saturate16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// A camera with its heading's sine and cosine, looked up once for all the
// vertices of a frame.
struct TurnedCamera {
  explicit TurnedCamera(const Camera& seen_from)
      : camera(seen_from),
        sin_h(sine_table()[seen_from.heading]),
        cos_h(cosine_table()[seen_from.heading]) {}
  const Camera& camera;
  int32_t sin_h;
  int32_t cos_h;
};

void transform_turned(int16_t x, int16_t y, int16_t h, const TurnedCamera& turned,
                      ViewVertex& out) {
  const auto& [camera, sin_h, cos_h] = turned;
  const int32_t u = x + (camera.x_offset >> 3);
  const int32_t v = y + (camera.y_offset >> 3);
  out.side = static_cast<int16_t>((v * cos_h - u * sin_h) >> 8);
  out.depth = static_cast<int16_t>((u * cos_h + v * sin_h) >> 8);
  out.up = static_cast<int16_t>(h + camera.bounce);
  const int32_t d = (out.depth >> 1) + kNearOffset;
  if (d <= 0) {
    out.behind = true;
    return;
  }
  out.behind = false;
  out.column = saturate16((64 * out.side) / d + kCentreColumn);
  out.row = saturate16((512 * out.up) / d + kCentreRow);
}

}  // namespace

void transform_vertex(int16_t x, int16_t y, int16_t h, const Camera& camera, ViewVertex& out) {
  transform_turned(x, y, h, TurnedCamera(camera), out);
}

void exchange_sort(std::span<WallEntry> entries) {
  // Pass i of the exchange sort carries the entry at i along the entries
  // after it, exchanging it with each one whose key is at most its own: the
  // entries exchanged form a chain of keys that never rise, each moves one
  // link along the chain, and i receives the last. Entries of one key that
  // the pass meets while it carries a key at least as large are all in the
  // chain, so they keep their order among themselves; when their key is the
  // smallest left, each pass takes the last of them. The result is the
  // entries in ascending key order, equal keys in the reverse of their order
  // before the sort: that order is sorted for here, without the quadratic
  // walk, as a stable sort of the entries reversed.
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const WallEntry& a, const WallEntry& b) { return a.key < b.key; });
}

int shade_for_key(int16_t key) {
  int shade = 0;
  for (const int threshold : {2000, 5000, 8000, 11000, 14000, 17000}) {
    if (key >= threshold) shade += 16;
  }
  return shade;
}

void ScalingTables::build() {
  std::memset(steps_, 0, kScalingBlockBytes);
  std::memset(counts_, 0, kScalingBlockBytes);
  for (int k = 0; k < kScalingTables; ++k) {
    int error = 2 * k - 150;
    int count = 0;
    uint8_t* counts = counts_ + kScalingSlotBytes * k;
    uint8_t* steps = steps_ + kScalingSlotBytes * k;
    for (int source = 0; source < 150; ++source) {
      ++count;
      if (error < 0) {
        error += 2 * k;
        continue;
      }
      error += 2 * k - 300;
      const int step = 150 * count;
      *counts++ = static_cast<uint8_t>(count);
      *counts++ = 0;
      *steps++ = static_cast<uint8_t>(step & 0xFF);
      *steps++ = static_cast<uint8_t>(step >> 8);
      count = 0;
    }
  }
}

Texels texels_of(std::span<const uint8_t, kMazePictureBlockBytes> block) {
  Texels texels{};
  std::copy(block.begin() + kMazePicturePixelsAt, block.end(), texels.begin());
  return texels;
}

namespace {

// Both top corners left of the window, or both at or right of its right
// edge.
bool outside_window(const WallCorners& corners, const ViewWindow& window) {
  // Unsigned: a negative column counts as far to the right.
  const auto left_edge = static_cast<uint16_t>(4 * window.left);
  const auto right_edge = static_cast<uint16_t>(4 * window.right);
  const auto ua = static_cast<uint16_t>(corners.xa);
  const auto ub = static_cast<uint16_t>(corners.xb);
  return (ua < left_edge && ub < left_edge) || (ua >= right_edge && ub >= right_edge);
}

// The corners with A, the top corner lower on the page, first; D stays
// under A and C under B.
WallCorners lower_corner_first(const WallCorners& corners) {
  WallCorners c = corners;
  if (c.ya < c.yb) {
    std::swap(c.xa, c.xb);
    std::swap(c.ya, c.yb);
    std::swap(c.yc, c.yd);
  }
  return c;
}

// The top edge, from A up to B: `out.major` and one column per step that
// lands in the window. False if the edge spans 150 rows or columns or more.
bool trace_top_edge(const WallCorners& c, const ViewWindow& window, const ScalingTables& tables,
                    WallTrace& out) {
  const int32_t dy = c.ya - c.yb;
  if (dy >= kScaleLimit) return false;
  int32_t dx = c.xb - c.xa;
  const bool rightward = dx >= 0;
  int32_t texture = rightward ? 0 : 150;
  if (!rightward) dx = -dx;
  if (dx >= kScaleLimit) return false;
  const bool x_major = dx >= dy;
  const int major = x_major ? dx : dy;
  const int minor = x_major ? dy : dx;
  out.major = major;
  int error = 2 * minor - major;
  int32_t row = c.ya;
  int32_t byte_column = c.xa >> 2;
  unsigned plane = 1u << (c.xa & 3);
  int j = 0;
  // The trace makes at most major + 1 x steps, so j stays within the slot
  // of table `major`; its last step can read the word just past the table's
  // `major` entries, which holds 0.
  const auto x_step = [&] {
    if (rightward) {
      texture += tables.count(major, j++);
      plane <<= 1;
      if (plane == 16) {
        plane = 1;
        ++byte_column;
      }
    } else {
      texture -= tables.count(major, j++);
      plane >>= 1;
      if (plane == 0) {
        plane = 8;
        --byte_column;
      }
    }
  };
  // Rows and page offsets are kept in 32 bits and 80 r + c is computed, not
  // looked up in a table of rows: a row far off the screen gives an offset
  // outside the write window instead of one wrapped back into it.
  const auto record = [&](int32_t step) {
    if (byte_column < window.left || byte_column > window.right) return;
    WallColumn column;
    column.plane = static_cast<uint8_t>(plane);
    column.offset = kRowBytes * row + byte_column;
    column.top_row = row;
    column.texture = texture;
    column.step = step;
    out.columns.push_back(column);
  };
  for (int step = 0; step <= major; ++step) {
    if (x_major) {
      if (error < 0) {
        error += 2 * minor;
      } else {
        error += 2 * minor - 2 * major;
        --row;
      }
      x_step();
    } else {
      if (error < 0) {
        error += 2 * minor;
      } else {
        error += 2 * minor - 2 * major;
        x_step();
      }
      --row;
    }
    record(step);
  }
  return true;
}

// The bottom edge, from row `from` (under A) toward row `to` (under C): one
// bottom row for each of the top trace's `major` + 1 steps.
void trace_bottom_edge(int major, int32_t from, int32_t to, std::vector<int32_t>& rows) {
  int32_t bottom = from;
  const int32_t direction = to >= from ? 1 : -1;
  const int32_t length = to >= from ? to - from : from - to;
  if (major >= length) {
    int32_t e = 2 * length - major;
    for (int step = 0; step <= major; ++step) {
      if (e < 0) {
        e += 2 * length;
      } else {
        e += 2 * length - 2 * major;
        bottom += direction;
      }
      rows.push_back(bottom);
    }
    return;
  }
  int32_t e = 2 * major - length;
  // With major 0 the error never turns non-negative: no step gets a row
  // from the walk. The walk stops once every step has its row.
  for (int32_t i = 0; i <= length && major > 0 && static_cast<int>(rows.size()) <= major; ++i) {
    bottom += direction;
    if (e < 0) {
      e += 2 * major;
    } else {
      e += 2 * major - 2 * length;
      rows.push_back(bottom);
    }
  }
  // Steps the walk gave no row (it can give one fewer than the steps) take
  // the row where the whole walk ends.
  const int32_t walk_end = from + direction * (length + 1);
  rows.resize(static_cast<std::size_t>(major) + 1, walk_end);
}

// Column heights from the top rows to the bottom rows of their steps; at
// most `major` columns are drawn, and a column over 299 rows ends the wall.
void set_column_heights(WallTrace& trace) {
  if (static_cast<int>(trace.columns.size()) > trace.major)
    trace.columns.resize(static_cast<std::size_t>(trace.major));
  for (std::size_t i = 0; i < trace.columns.size(); ++i) {
    WallColumn& column = trace.columns[i];
    const auto height = static_cast<uint16_t>(trace.bottom_rows[column.step] - column.top_row);
    if (height > kMagnifyLimit) {
      trace.columns.resize(i);
      break;
    }
    column.magnify = height >= kScaleLimit;
    column.height = height;
  }
}

}  // namespace

bool trace_wall(const WallCorners& corners, const ViewWindow& window, const ScalingTables& tables,
                WallTrace& out) {
  out.columns.clear();
  out.bottom_rows.clear();
  if (outside_window(corners, window)) return false;
  const WallCorners ordered = lower_corner_first(corners);
  if (!trace_top_edge(ordered, window, tables, out)) return false;
  trace_bottom_edge(out.major, ordered.yd, ordered.yc, out.bottom_rows);
  set_column_heights(out);
  return true;
}

MazeRenderer::MazeRenderer(UnchainedPages& pages, const MazeLayout& layout,
                           const ScalingTables& tables, const Texels& picture1,
                           const Texels& picture2)
    : pages_(pages),
      vga_(pages.machine().vga()),
      layout_(layout),
      tables_(tables),
      pictures_{&picture1, &picture2},
      vertices_(kMazeVertexCount),
      wall_order_(kMazeWallCount) {
  for (int k = 0; k < kScalingTables; ++k) {
    uint16_t* offsets = &shrink_offsets_[static_cast<std::size_t>(kScalingTables * k)];
    int sum = 0;
    for (int j = 0; j < k; ++j) {
      offsets[j] = static_cast<uint16_t>(sum);
      sum += tables_.step(k, j);
    }
  }
  // Magnify: every source row once, and after each run of count[i] source
  // rows of table m one repeat of the last texel. Table m holds m runs;
  // below m = 76 they cover fewer than 150 source rows, and the rows after
  // the last run are copied one to one (no word past the table is read).
  for (int m = 0; m < kScalingTables; ++m) {
    uint8_t* rows = &magnify_rows_[static_cast<std::size_t>(kMagnifyRows * m)];
    int pixel = 0;
    int run = 0;
    int run_left = m > 0 ? tables_.count(m, 0) : 0;
    for (int source = 0; source < kMazePictureSide; ++source) {
      rows[pixel++] = static_cast<uint8_t>(source);
      if (run < m && --run_left == 0) {
        rows[pixel++] = static_cast<uint8_t>(source);
        ++run;
        if (run < m) run_left = tables_.count(m, run);
      }
    }
  }
  trace_.columns.reserve(kScaleLimit + 1);
  trace_.bottom_rows.reserve(kScaleLimit + 1);
}

void MazeRenderer::draw_frame(const Camera& camera, const ViewWindow& window) {
  clear_window(window);
  render(camera, window);
}

void MazeRenderer::clear_window(const ViewWindow& window) {
  pages_.set_map_mask(kAllPlanes);
  pages_.machine().out16(kGraphicsController, 0xFF00 | kBitMaskIndex);
  const int32_t base = pages_.back_page_offset();
  const auto words = static_cast<uint32_t>(2 * std::max<int16_t>(window.width, 0));
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
    const uint8_t colour = row < kWindowMiddleRow ? kUpperClearColour : kLowerClearColour;
    vga_.fill16(static_cast<uint16_t>(base + kRowBytes * row + window.left), words,
                static_cast<uint16_t>(colour << 8 | colour));
  }
}

void MazeRenderer::render(const Camera& camera, const ViewWindow& window) {
  transform(camera);
  order_walls();
  for (auto entry = wall_order_.rbegin(); entry != wall_order_.rend(); ++entry) {
    if (entry->behind != 0 || entry->key <= 0) continue;
    draw_wall(*entry, window);
  }
}

void MazeRenderer::transform(const Camera& camera) {
  const TurnedCamera turned(camera);
  for (int i = 0; i < kMazeVertexCount; ++i)
    transform_turned(layout_.x[i], layout_.y[i], layout_.h[i], turned, vertices_[i]);
}

void MazeRenderer::order_walls() {
  for (int i = 0; i < kMazeWallCount; ++i) {
    WallEntry& entry = wall_order_[i];
    int16_t key = 0;
    bool behind = false;
    for (const uint16_t corner : layout_.walls[i].corners) {
      key = static_cast<int16_t>(key + vertices_[corner].depth);
      behind = behind || vertices_[corner].behind;
    }
    entry = {key, static_cast<uint8_t>(i), static_cast<uint8_t>(behind ? 1 : 0)};
  }
  exchange_sort(wall_order_);
}

void MazeRenderer::draw_wall(const WallEntry& entry, const ViewWindow& window) {
  const MazeWall& wall = layout_.walls[entry.wall];
  const auto page_row = [&](int corner) {
    return int32_t{vertices_[wall.corners[corner]].row} + kPageRowsBelowWindowRows;
  };
  const WallCorners corners{vertices_[wall.corners[0]].column,
                            vertices_[wall.corners[1]].column,
                            page_row(0),
                            page_row(1),
                            page_row(2),
                            page_row(3)};
  if (!trace_wall(corners, window, tables_, trace_)) return;
  const int shade = shade_for_key(entry.key);
  const Texels& texels = *pictures_[wall.picture - 1];
  for (const WallColumn& column : trace_.columns) draw_column(column, texels, shade);
}

void MazeRenderer::draw_column(const WallColumn& column, const Texels& texels, int shade) {
  pages_.set_map_mask(column.plane);
  // The pixels from `first` to `last` of the column lie at page offsets 2000
  // to 14000; the rest are walked but not written.
  const int32_t offset = column.offset;
  const int32_t first =
      offset >= kWriteWindowFirst ? 0 : (kWriteWindowFirst - offset + kRowBytes - 1) / kRowBytes;
  const int32_t last =
      offset > kWriteWindowLast
          ? -1
          : std::min<int32_t>((kWriteWindowLast - offset) / kRowBytes, column.height - 1);
  if (first > last) return;
  // The visible pixels are gathered and stored as one column.
  std::array<uint8_t, (kWriteWindowLast - kWriteWindowFirst) / kRowBytes + 1> pixels;
  const int count = last - first + 1;
  const uint8_t* column_texels = texels.data() + column.texture;
  if (!column.magnify) {
    const uint16_t* offsets =
        &shrink_offsets_[static_cast<std::size_t>(kScalingTables * column.height + first)];
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
      pixels[i] = static_cast<uint8_t>(column_texels[offsets[i]] + shade);
  } else {
    const uint8_t* rows = &magnify_rows_[static_cast<std::size_t>(
        kMagnifyRows * (column.height - kScaleLimit) + first)];
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
      pixels[i] = static_cast<uint8_t>(column_texels[kMazePictureSide * rows[i]] + shade);
  }
  vga_.write_column8(static_cast<uint16_t>(pages_.back_page_offset() + offset + kRowBytes * first),
                     kRowBytes, pixels.data(), static_cast<uint32_t>(count));
}

}  // namespace intro::maze

// The maze and its flight as we design them: walls as polylines on the
// 40-unit grid (and the diagonal pillars), the flight as a list of moves.
// maze_design.cpp turns them into the stored tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "intro/data/maze_data.h"

namespace maze_tool {

inline constexpr int kVertices = intro::kMazeVertexCount;
inline constexpr int kWalls = intro::kMazeWallCount;
inline constexpr int kPicture1Walls = 186;
inline constexpr int kScriptEntries = intro::kMazeScriptEntries;

struct Layout {
  std::vector<int16_t> x, y, h;  // 490 each
  // Vertex numbers: top A, top B, bottom under B, bottom under A.
  std::vector<std::array<uint16_t, 4>> walls;
  std::vector<uint8_t> pictures;  // 1 or 2 per wall
};

struct Script {
  std::vector<int16_t> x_offset, y_offset, heading;  // 1899 entries, no end mark
};

// Throws std::runtime_error unless the design makes exactly 490 vertices,
// 244 walls and 1899 script entries.
Layout build_layout();
Script build_script();

}  // namespace maze_tool

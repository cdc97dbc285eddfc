// Writes the maze's stored data from the designs in maze_pictures.cpp and
// maze_design.cpp:
//   make_maze picture1 OUTPUT   intro/data/maze_picture1.bin
//   make_maze picture2 OUTPUT   intro/data/maze_picture2.bin
//   make_maze layout OUTPUT     intro/data/maze_layout.bin
//   make_maze script OUTPUT     intro/data/maze_script.bin
// in the layouts of intro/data/maze_data.h.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "tools/maze/maze_design.h"
#include "tools/maze/maze_pictures.h"
#include "tools/tool_files/tool_files.h"

namespace {

// Appends a 16-bit word, low byte first. Negative values wrap to two's complement: -50 becomes
// 0xFFCE, stored as CE FF.
void put(std::vector<uint8_t>& bytes, int value) {
  const auto word = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

// Writes the x, y and h tables, then eight words a wall, an end mark, and one word a wall for its
// picture. With 490 vertices and 244 walls that is 2940 + 3904 + 2 + 488 = 7334 bytes.
std::vector<uint8_t> layout_bytes() {
  const maze_tool::Layout layout = maze_tool::build_layout();
  std::vector<uint8_t> bytes;
  for (const auto* table : {&layout.x, &layout.y, &layout.h}) {
    for (const int16_t entry : *table) put(bytes, entry);
  }
  for (const auto& wall : layout.walls) {
    // Doubling makes the number a byte offset into a table of words. The first wall, vertices 2,
    // 0, 1, 3, is stored as 4, 0, 2, 6.
    for (const uint16_t vertex : wall) put(bytes, 2 * vertex);  // stored doubled
    for (int reserved = 0; reserved < 4; ++reserved) put(bytes, 0);
  }
  put(bytes, 0xFFFF);
  for (const uint8_t picture : layout.pictures) put(bytes, picture);
  return bytes;
}

// Each table gets its own end mark, as build_script returns the entries without one. 1899 entries
// and a mark, three times over, make 11400 bytes.
std::vector<uint8_t> script_bytes() {
  const maze_tool::Script script = maze_tool::build_script();
  std::vector<uint8_t> bytes;
  for (const auto* table : {&script.x_offset, &script.y_offset, &script.heading}) {
    for (const int16_t entry : *table) put(bytes, entry);
    put(bytes, 0xFFFF);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 3 ? argv[1] : "";
  // A wrong argument count and an unknown word both end here, so exactly one of the branches below
  // fills the bytes.
  if (what != "picture1" && what != "picture2" && what != "layout" && what != "script") {
    std::fprintf(stderr, "usage: make_maze picture1|picture2|layout|script OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  // The builders throw when the design misses its fixed counts or block size, and this happens
  // before the output is touched.
  try {
    if (what == "picture1") bytes = maze_tool::picture_block(1);
    if (what == "picture2") bytes = maze_tool::picture_block(2);
    if (what == "layout") bytes = layout_bytes();
    if (what == "script") bytes = script_bytes();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_maze: %s\n", error.what());
    return 1;
  }
  return tool_files::write_bytes("make_maze", argv[2], bytes) ? 0 : 1;
}

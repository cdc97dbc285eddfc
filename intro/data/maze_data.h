// The maze's stored data, made by tools/maze. All words are little-endian.
//   maze_picture1.bin, maze_picture2.bin: a wall picture each, as a block of
//       6 zero bytes and a RIX3 image: the 10-byte header ("RIX3", width 150
//       and height 150 as words, palette type AFh, storage type 0), the
//       768-byte palette (6 bits a component), 150 x 150 pixel bytes row
//       after row;
//   maze_layout.bin: the vertex table (490 X, then 490 Y, then 490 H, signed
//       words), the wall table (244 records of 16 bytes: four vertex numbers
//       times 2 for top corner A, top corner B, the bottom corner under B and
//       the bottom corner under A, then four zero words; then the word
//       FFFFh), and the wall picture table (244 words, 1 or 2);
//   maze_script.bin: the flight script's three tables of 1900 signed words
//       one after another: X offset, Y offset (eighths of a maze unit) and
//       heading (degrees); entry 1899 of each is FFFFh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace intro {

inline constexpr int kMazeVertexCount = 490;
inline constexpr int kMazeWallCount = 244;
inline constexpr int kMazeWallRecordBytes = 16;
inline constexpr int kMazeScriptEntries = 1899;
inline constexpr int kMazeScriptTableSize = kMazeScriptEntries + 1;  // with the end mark
inline constexpr int16_t kMazeScriptEnd = -1;                        // FFFFh

inline constexpr int kMazePictureSide = 150;
inline constexpr std::size_t kMazePicturePixels = kMazePictureSide * kMazePictureSide;
inline constexpr std::size_t kMazePicturePaletteAt = 16;  // 6 zero bytes + 10-byte header
inline constexpr std::size_t kMazePicturePixelsAt = 784;  // paragraph 49
inline constexpr std::size_t kMazePictureBlockBytes = kMazePicturePixelsAt + kMazePicturePixels;

inline constexpr std::size_t kMazeLayoutBytes =
    2u * 3u * kMazeVertexCount + kMazeWallRecordBytes * kMazeWallCount + 2u + 2u * kMazeWallCount;
inline constexpr std::size_t kMazeScriptBytes = 2u * 3u * kMazeScriptTableSize;

struct MazeWall {
  // Vertex numbers (not doubled): top A, top B, bottom under B, bottom under A.
  std::array<uint16_t, 4> corners{};
  uint8_t picture = 1;  // 1 or 2
};

struct MazeLayout {
  std::array<int16_t, kMazeVertexCount> x{};
  std::array<int16_t, kMazeVertexCount> y{};
  std::array<int16_t, kMazeVertexCount> h{};  // -50 top, +50 bottom
  std::array<MazeWall, kMazeWallCount> walls{};
};

using MazeScriptTable = std::array<int16_t, kMazeScriptTableSize>;

struct MazeScript {
  MazeScriptTable x_offset{};
  MazeScriptTable y_offset{};
  MazeScriptTable heading{};
};

// A picture's whole stored block (picture 1 or 2).
std::span<const uint8_t, kMazePictureBlockBytes> maze_picture_block(int picture);

// Decoded once from the embedded files. A layout with a vertex reference that
// is odd or beyond the table, nonzero reserved words, a missing terminator or
// a picture other than 1 or 2, or a script with a heading outside 0 to 358,
// an end mark before entry 1899 or none there, is refused with
// std::runtime_error rather than read out of bounds later.
const MazeLayout& maze_layout();
const MazeScript& maze_script();

}  // namespace intro

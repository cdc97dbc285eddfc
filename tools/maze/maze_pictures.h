// The maze's two wall pictures and their palette, painted in code: a framed
// metal wall panel lit along its top edge (picture 1) and a darker panel
// with a grille (picture 2), each stored as a 6-zero-byte block around a
// RIX3 image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "intro/data/maze_data.h"

namespace maze_tool {

inline constexpr int kSide = intro::kMazePictureSide;
inline constexpr std::size_t kBlockBytes = intro::kMazePictureBlockBytes;

using Palette = std::array<std::array<uint8_t, 3>, 256>;

// Picture 2's palette, the one the part loads: eight bands of 16 for each
// half, each band the one before a step darker. Picture 1's differs only in
// entry 0.
Palette maze_palette();
Palette picture1_palette();

// 150 x 150 palette indices, row after row.
std::vector<uint8_t> picture1_pixels();
std::vector<uint8_t> picture2_pixels();

// The stored block of picture 1 or 2.
std::vector<uint8_t> picture_block(int picture);

}  // namespace maze_tool

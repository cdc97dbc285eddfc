// The title's stored stars and text, made by tools/title:
//   title_stars.bin: 79 stars, each x, y, start depth z as little-endian
//                    signed 16-bit words;
//   title_text.bin:  screens of 104 characters (8 rows of 13, row-major),
//                    'A' to 'Z' and '[' (the blank), then one 0 byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace intro {

inline constexpr int kTitleStarCount = 79;
inline constexpr int kTitleRows = 8;
inline constexpr int kTitleColumns = 13;
inline constexpr int kTitleScreenCells = kTitleRows * kTitleColumns;
inline constexpr char kTitleBlank = '[';

struct TitleStar {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
};

using TitleStars = std::array<TitleStar, kTitleStarCount>;

// Decoded once from the embedded files. A text that is not whole screens of
// 'A' to '[' ended by one 0 byte is refused with std::runtime_error.
const TitleStars& title_stars();
std::span<const uint8_t> title_text();

}  // namespace intro

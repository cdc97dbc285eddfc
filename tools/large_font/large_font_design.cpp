/*
 * Turns letter masks drawn as text into the bytes of a stored font. read_masks parses the text
 * strictly into 26 boolean masks; font_file then runs shade on each of them, copies the result
 * into its cell of a sheet 13 letters wide, and appends a table of glyph offsets. The letter's
 * index, 0 to 25, sets its place in masks, sheet and table alike, and no state is kept between
 * calls.
 */
#include "tools/large_font/large_font_design.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace large_font_tool {

namespace {

using intro::kGlyphSize;

[[noreturn]] void fail_at(int line, const std::string& what) {
  throw std::runtime_error("masks line " + std::to_string(line) + ": " + what);
}

// Ramp steps 1 (brightest, value 2) to 7 (darkest, value 14).
uint8_t ramp(int step) { return static_cast<uint8_t>(2 * std::clamp(step, 1, 7)); }

// The reflection on the letter's face by pixel row: sky from bright to grey
// down to the horizon just above the middle, a bright ground line under it,
// darkening again to the bottom.
constexpr std::array<int, kMaskRows> kFaceByRow = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                                   2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6};

}  // namespace

std::array<Mask, 26> read_masks(const std::string& text) {
  std::array<Mask, 26> masks{};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  const auto next = [&]() {
    ++number;
    if (!std::getline(in, line)) fail_at(number, "the file ends early");
  };
  for (int letter = 0; letter < 26; ++letter) {
    next();
    if (line != std::string(1, static_cast<char>('A' + letter))) {
      fail_at(number, std::string("expected the letter ") + static_cast<char>('A' + letter));
    }
    for (int row = 0; row < kMaskRows; ++row) {
      next();
      if (line.size() != kGlyphSize) fail_at(number, "a mask row has 24 characters");
      for (int x = 0; x < kGlyphSize; ++x) {
        if (line[static_cast<std::size_t>(x)] != '#' && line[static_cast<std::size_t>(x)] != '.') {
          fail_at(number, "mask characters are '#' and '.'");
        }
        masks[static_cast<std::size_t>(letter)][static_cast<std::size_t>(row)]
             [static_cast<std::size_t>(x)] = line[static_cast<std::size_t>(x)] == '#';
      }
    }
    next();
    if (!line.empty()) fail_at(number, "an empty line ends a letter");
  }
  return masks;
}

Glyph shade(const Mask& mask) {
  // Outside the mask counts as background, so a stroke touching the border still gets an edge.
  const auto on = [&mask](int x, int y) {
    return x >= 0 && y >= 0 && x < kGlyphSize && y < kMaskRows &&
           mask[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  Glyph glyph{};
  for (int y = 0; y < kMaskRows; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      if (!on(x, y)) continue;
      // Which way the edge here faces: towards the light (top left) or away.
      const int facing = 2 * (!on(x, y - 1) + !on(x - 1, y) - !on(x, y + 1) - !on(x + 1, y)) +
                         !on(x - 1, y - 1) - !on(x + 1, y + 1);
      int step = kFaceByRow[static_cast<std::size_t>(y)];
      // Sides weigh 2 and diagonals 1: a straight left edge scores 2 + 1 = 3 and is lit, a right
      // edge scores -3 and is dark. A top right corner gives 2 - 2 + 1 - 1 = 0 and keeps the face
      // colour.
      if (facing > 0) {
        step = 1;
      } else if (facing < 0) {
        step = 7;
      } else if (!on(x + 2, y) || !on(x, y + 2)) {
        step += 1;  // the bevel's shadow side, one pixel in
      }
      glyph[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = ramp(step);
    }
  }
  return glyph;
}

std::vector<uint8_t> font_file(const std::array<Mask, 26>& masks) {
  std::vector<uint8_t> bytes(intro::kLargeFontBytes, 0);
  std::array<uint16_t, intro::kGlyphCount> table{};
  for (int letter = 0; letter < 26; ++letter) {
    // This locates the glyph's top left pixel; its rows lie a whole sheet width apart. 'O' is
    // letter 14, so it starts one glyph width into the second band.
    const int offset = intro::kFontBandBytes * (letter / 13) + kGlyphSize * (letter % 13);
    table[static_cast<std::size_t>(letter)] = static_cast<uint16_t>(offset);
    const Glyph glyph = shade(masks[static_cast<std::size_t>(letter)]);
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        bytes[static_cast<std::size_t>(offset + intro::kFontSheetWidth * y + x)] =
            glyph[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      }
    }
  }
  table[26] = intro::kBlankGlyphOffset;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The table follows the sheet, two bytes an entry, low byte first.
    bytes[intro::kFontSheetBytes + 2 * i] = static_cast<uint8_t>(table[i] & 0xFF);
    bytes[intro::kFontSheetBytes + 2 * i + 1] = static_cast<uint8_t>(table[i] >> 8);
  }
  return bytes;
}

}  // namespace large_font_tool

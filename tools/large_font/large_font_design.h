// The large-letter font's design: the letters' masks drawn in a text file,
// and the shading that turns them into the stored sheet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "intro/data/large_font.h"

namespace large_font_tool {

// Rows 0 to 22 of a letter; row 23 is always background.
inline constexpr int kMaskRows = intro::kGlyphSize - 1;
using Mask = std::array<std::array<bool, intro::kGlyphSize>, kMaskRows>;

// The masks file: for each letter 'A' to 'Z' in order, a line holding the
// letter, then 23 lines of 24 characters ('#' letter, '.' background), then
// an empty line. Throws std::runtime_error, naming the line, on anything
// else.
std::array<Mask, 26> read_masks(const std::string& text);

// One glyph's pixel values (0 background, even 2 to 14 on the letter): a lit
// bevel on the edges that face the top left, a dark one on those that face
// the bottom right, and between them the reflection of a bright sky over a
// dark horizon, as on polished metal.
using Glyph = std::array<std::array<uint8_t, intro::kGlyphSize>, intro::kGlyphSize>;
Glyph shade(const Mask& mask);

// The stored file: the sheet (bands A-M, N-Z, blank) and the glyph table.
std::vector<uint8_t> font_file(const std::array<Mask, 26>& masks);

}  // namespace large_font_tool

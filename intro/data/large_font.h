// The large-letter font of the title and the credits: 26 shaded capitals of
// 24 x 24 pixels in one sheet 312 pixels wide (13 glyphs side by side), in
// bands of 24 pixel rows: 'A' to 'M', 'N' to 'Z', then a band whose first
// cell is blank. Pixel values: 0 background; letter pixels the even values 2
// (brightest) to 14 (darkest blue); row 23 of every glyph is background.
// The glyph table holds each character's sheet offset, indexed by character
// code minus 65: 'A' to 'Z', then '[' (the space of large-letter texts) at
// the blank cell. Stored in large_font.bin (made by tools/large_font): the
// sheet, then the table as little-endian 16-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace intro {

inline constexpr int kGlyphSize = 24;
inline constexpr int kFontSheetWidth = 312;
inline constexpr int kFontSheetBands = 3;
// One band of glyphs: 24 rows of the sheet.
inline constexpr uint16_t kFontBandBytes = kFontSheetWidth * kGlyphSize;  // 7488
inline constexpr std::size_t kFontSheetBytes = kFontBandBytes * kFontSheetBands;
inline constexpr int kGlyphCount = 27;
inline constexpr std::size_t kLargeFontBytes = kFontSheetBytes + 2 * kGlyphCount;
// Letter k ('A' = 0) starts at 7488 * (k div 13) + 24 * (k mod 13).
inline constexpr uint16_t kBlankGlyphOffset = 2 * kFontBandBytes;

// Whether the 24 rows of 24 pixels of the glyph at `offset` lie inside a
// sheet of `sheet_bytes`.
constexpr bool glyph_inside_sheet(std::size_t offset, std::size_t sheet_bytes) {
  return offset + kFontSheetWidth * (kGlyphSize - 1) + kGlyphSize <= sheet_bytes;
}

struct LargeFont {
  std::span<const uint8_t> sheet;
  std::span<const uint16_t, 27> glyph_offsets;
};

// Decoded once from the embedded file. A table entry whose glyph would reach
// past the sheet is refused with std::runtime_error.
const LargeFont& large_font();

}  // namespace intro

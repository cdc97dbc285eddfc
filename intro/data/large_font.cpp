#include "intro/data/large_font.h"

#include <array>
#include <stdexcept>

#include "embedded/large_font_data.h"

namespace intro {

namespace {

static_assert(intro_data::large_font_data.size() == kLargeFontBytes,
              "large_font.bin has the wrong size");

constexpr std::size_t kLastGlyphOffset =
    kFontSheetBytes - kFontSheetWidth * (kGlyphSize - 1) - kGlyphSize;

std::array<uint16_t, kGlyphCount> decode_glyph_table() {
  const auto& bytes = intro_data::large_font_data;
  std::array<uint16_t, kGlyphCount> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t at = kFontSheetBytes + 2 * i;
    table[i] = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    if (table[i] > kLastGlyphOffset) throw std::runtime_error("large font: glyph past the sheet");
  }
  return table;
}

}  // namespace

const LargeFont& large_font() {
  static const std::array<uint16_t, kGlyphCount> table = decode_glyph_table();
  static const LargeFont font{
      std::span<const uint8_t>(intro_data::large_font_data.data(), kFontSheetBytes), table};
  return font;
}

}  // namespace intro

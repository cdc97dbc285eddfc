/*
 * Hands out the large-letter font: the sheet as a view of the embedded bytes, the glyph table
 * decoded into words and bounds-checked on the first large_font() call.
 */
#include "intro/data/large_font.h"

#include <array>

#include "embedded/large_font_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {

static_assert(intro_data::large_font_data.size() == kLargeFontBytes,
              "large_font.bin has the wrong size");

std::array<uint16_t, kGlyphCount> decode_glyph_table() {
  const auto& bytes = intro_data::large_font_data;
  std::array<uint16_t, kGlyphCount> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = stored::word_at(std::span(bytes).subspan(kFontSheetBytes), i);
    stored::require(glyph_inside_sheet(table[i], kFontSheetBytes),
                    "large font: glyph past the sheet");
  }
  return table;
}

}  // namespace

const LargeFont& large_font() {
  static const std::array<uint16_t, kGlyphCount> table = decode_glyph_table();
  // The font holds views only, so the table it refers to must be static and built before it.
  static const LargeFont font{
      std::span<const uint8_t>(intro_data::large_font_data.data(), kFontSheetBytes), table};
  return font;
}

}  // namespace intro

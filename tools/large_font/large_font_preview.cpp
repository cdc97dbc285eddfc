// Looks at the large-letter font in the large letters' colours:
//   large_font_preview FONT OUT.png [TEXT]
// FONT is a font file as stored (intro/data/large_font.bin). Without TEXT the
// picture is the whole sheet; with it, TEXT ('A' to 'Z' and '[') in lines of
// up to 13 letters separated by '/', on black. Each pixel is 4 x 4 points.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "intro/data/large_font.h"
#include "intro/parts/common/large_font_palette.h"
#include "tools/preview_png/preview_png.h"

namespace {

constexpr int kScale = 4;

// Starts with one empty line, so there is always a last line to append to, even for empty text.
// Each '/' opens another: "AB//C" gives "AB", an empty line and "C".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '/') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: large_font_preview FONT OUT.png [TEXT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // A file that cannot be opened yields no bytes and ends here too, with the same message.
  if (bytes.size() != intro::kLargeFontBytes) {
    std::fprintf(stderr, "large_font_preview: %s is not a font file\n", argv[1]);
    return 1;
  }
  constexpr intro::Palette dac = intro::large_font_palette();
  constexpr int kSheetRows = intro::kGlyphSize * intro::kFontSheetBands;
  if (argc == 3) {
    // The sheet is stored row by row, one byte a pixel, from the start of the file.
    preview::RgbImage image(intro::kFontSheetWidth * kScale, kSheetRows * kScale);
    for (int y = 0; y < kSheetRows; ++y) {
      for (int x = 0; x < intro::kFontSheetWidth; ++x) {
        image.set_indexed(x, y, kScale,
                          bytes[static_cast<std::size_t>(y * intro::kFontSheetWidth + x)], dac);
      }
    }
    return preview::write_png(argv[2], image) ? 0 : 1;
  }
  const std::vector<std::string> lines = split_lines(argv[3]);
  // The width is 13 letters however short the lines are; only the height follows the text.
  preview::RgbImage image(13 * intro::kGlyphSize * kScale,
                          static_cast<int>(lines.size()) * intro::kGlyphSize * kScale);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    // Letters after the 13th in a line are dropped.
    for (std::size_t column = 0; column < lines[row].size() && column < 13; ++column) {
      const int code = lines[row][column] - 'A';
      // A character without a glyph, such as a space, still takes up its column and leaves it
      // black.
      if (code < 0 || code >= intro::kGlyphCount) continue;
      // The glyph table follows the sheet, two bytes an entry with the low byte first; 'C' has
      // code 2, so its entry is 4 bytes in. The entry is the offset in the sheet of the glyph's
      // top left pixel.
      const std::size_t glyph = bytes[intro::kFontSheetBytes + 2 * code] |
                                bytes[intro::kFontSheetBytes + 2 * code + 1] << 8;
      for (int y = 0; y < intro::kGlyphSize; ++y) {
        for (int x = 0; x < intro::kGlyphSize; ++x) {
          // Glyphs lie side by side in the sheet, so the next row of one is a whole sheet width
          // further on, not a glyph width.
          image.set_indexed(static_cast<int>(column) * intro::kGlyphSize + x,
                            static_cast<int>(row) * intro::kGlyphSize + y, kScale,
                            bytes[glyph + static_cast<std::size_t>(y * intro::kFontSheetWidth + x)],
                            dac);
        }
      }
    }
  }
  return preview::write_png(argv[2], image) ? 0 : 1;
}

/*
 * Checks the embedded font as large_font() delivers it: where the glyphs lie, which pixel values
 * they use and how they are shaded. The pixel tests read through glyph_pixel(), which goes by the
 * glyph table, so they depend on the offsets that the first test checks.
 */
#include "intro/data/large_font.h"

#include <gtest/gtest.h>

namespace intro {
namespace {

// Takes 'A' to '['. x and y count from the glyph's top left corner, and one row down is a whole
// sheet row, 312 bytes on.
uint8_t glyph_pixel(int character, int x, int y) {
  const LargeFont& font = large_font();
  return font.sheet[font.glyph_offsets[static_cast<std::size_t>(character - 'A')] +
                    static_cast<std::size_t>(kFontSheetWidth * y + x)];
}

TEST(LargeFont, LettersLieInTheirCellsOfTheSheetAndTheBlankInBandTwo) {
  const LargeFont& font = large_font();
  ASSERT_EQ(font.sheet.size(), 312u * 72u);
  for (int k = 0; k < 26; ++k) {
    // For example 'P', k = 15, is cell 2 of band 1: 7488 + 48 = 7536.
    EXPECT_EQ(font.glyph_offsets[static_cast<std::size_t>(k)], 7488 * (k / 13) + 24 * (k % 13))
        << static_cast<char>('A' + k);
  }
  EXPECT_EQ(font.glyph_offsets[26], 14976);
  // Band 2 holds nothing at all: '[' is a blank cell.
  for (std::size_t i = 14976; i < font.sheet.size(); ++i) ASSERT_EQ(font.sheet[i], 0) << i;
}

TEST(LargeFont, LetterPixelsAreTheEvenRampValuesAndRow23IsBackground) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    int letter_pixels = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const uint8_t value = glyph_pixel(c, x, y);
        if (value == 0) continue;
        ++letter_pixels;
        EXPECT_TRUE(value >= 2 && value <= 14 && value % 2 == 0) << c << " " << x << "," << y;
        EXPECT_LT(y, 23) << c;
      }
    }
    // Bold letters: every one covers a good part of its cell.
    EXPECT_GT(letter_pixels, 100) << c;
  }
}

TEST(LargeFont, LettersKeepTheirNeighboursApartAndAreLitFromTheTopLeft) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    int top_left_edge = 0;
    int bottom_right_edge = 0;
    int top_left_count = 0;
    int bottom_right_count = 0;
    for (int y = 0; y < 24; ++y) {
      // The outer columns stay background, so letters side by side never touch.
      EXPECT_EQ(glyph_pixel(c, 0, y), 0) << c;
      EXPECT_EQ(glyph_pixel(c, 23, y), 0) << c;
      for (int x = 1; x < 23; ++x) {
        const uint8_t value = glyph_pixel(c, x, y);
        if (value == 0) continue;
        // A pixel in row 0 counts as an upper edge without a look at row -1, which lies outside
        // the glyph.
        if (y == 0 || glyph_pixel(c, x, y - 1) == 0) {
          top_left_edge += value;
          ++top_left_count;
        }
        // y + 1 stays inside the glyph as long as row 23 is background, which the test before this
        // one checks.
        if (glyph_pixel(c, x, y + 1) == 0) {
          bottom_right_edge += value;
          ++bottom_right_count;
        }
      }
    }
    // The averages below divide by these counts.
    ASSERT_GT(top_left_count, 0) << c;
    ASSERT_GT(bottom_right_count, 0) << c;
    // Upper edges bright (low values), lower edges dark (high values).
    const double top = static_cast<double>(top_left_edge) / top_left_count;
    const double bottom = static_cast<double>(bottom_right_edge) / bottom_right_count;
    EXPECT_LT(top, 7.0) << c;
    EXPECT_GT(bottom, 9.0) << c;
    EXPECT_GT(bottom - top, 4.0) << c;
  }
}

}  // namespace
}  // namespace intro

/*
 * Checks kTitlePalette entry by entry against a table of expected colours. Each table row pairs
 * one colour with the entries that must hold it, and the test body runs once per row. Together the
 * rows name every entry from 0 to 255 exactly once, so a changed colour fails under its row's
 * name.
 */
#include "intro/parts/title/title_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace intro::title {
namespace {

struct Entries {
  std::vector<int> entries;
  // Red, green and blue, in the order of the palette's three consecutive values per entry.
  std::array<uint8_t, 3> colour;
  // Becomes the test's name suffix, so it must be unique in the table and free of spaces and
  // punctuation.
  std::string name;
};

class TitlePaletteTest : public ::testing::TestWithParam<Entries> {};

TEST_P(TitlePaletteTest, EntriesHoldTheirColour) {
  for (const int entry : GetParam().entries) {
    for (int c = 0; c < 3; ++c) {
      // Entry 248's green, for example, is value 3 * 248 + 1 = 745, expected to be 22.
      EXPECT_EQ(kTitlePalette[static_cast<std::size_t>(3 * entry + c)],
                GetParam().colour[static_cast<std::size_t>(c)])
          << "entry " << entry;
    }
  }
}

// Both ends are included: range(249, 254) gives six entries.
std::vector<int> range(int first, int last) {
  std::vector<int> entries;
  for (int entry = first; entry <= last; ++entry) entries.push_back(entry);
  return entries;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitlePaletteTest,
    ::testing::Values(Entries{{0, 1, 15, 17}, {0, 0, 0}, "Black"},
                      Entries{{2, 3, 18, 19}, {60, 60, 60}, "Ramp2"},
                      Entries{{4, 5, 20, 21}, {52, 52, 60}, "Ramp4"},
                      Entries{{6, 7, 22, 23}, {44, 44, 56}, "Ramp6"},
                      Entries{{8, 9, 24, 25}, {36, 36, 56}, "Ramp8"},
                      Entries{{10, 11, 26, 27}, {28, 28, 52}, "Ramp10"},
                      Entries{{12, 13, 28, 29}, {20, 20, 44}, "Ramp12"},
                      Entries{{14, 16, 30, 31}, {12, 12, 40}, "Ramp14"},
                      Entries{{32}, {8, 8, 8}, "Grey32"}, Entries{{33}, {16, 16, 16}, "Grey33"},
                      Entries{{34}, {24, 24, 24}, "Grey34"}, Entries{{35}, {32, 32, 32}, "Grey35"},
                      Entries{{36}, {40, 40, 40}, "Grey36"}, Entries{{37}, {48, 48, 48}, "Grey37"},
                      Entries{{38}, {56, 56, 56}, "Grey38"}, Entries{{39}, {63, 63, 63}, "Grey39"},
                      Entries{range(40, 247), {0, 0, 0}, "Black40To247"},
                      Entries{{248}, {63, 22, 3}, "Orange248"},
                      Entries{range(249, 254), {0, 0, 0}, "Black249To254"},
                      Entries{{255}, {63, 63, 63}, "White255"}),
    [](const ::testing::TestParamInfo<Entries>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace intro::title

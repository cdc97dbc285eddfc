#include "intro/data/title_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace intro {
namespace {

TEST(TitleStars, LieInTheStoredRangesAtEvenlySteppedDepths) {
  const TitleStars& stars = title_stars();
  std::vector<int> depths;
  for (const TitleStar& star : stars) {
    EXPECT_GE(star.x, -490);
    EXPECT_LE(star.x, 493);
    EXPECT_GE(star.y, -457);
    EXPECT_LE(star.y, 397);
    depths.push_back(star.z);
  }
  std::sort(depths.begin(), depths.end());
  EXPECT_EQ(depths.front(), 10);
  EXPECT_EQ(depths.back(), 632);
  // 622 over 78 gaps: every gap 7 or 8, so no depth is crowded or empty.
  for (std::size_t i = 1; i < depths.size(); ++i) {
    EXPECT_GE(depths[i] - depths[i - 1], 7) << i;
    EXPECT_LE(depths[i] - depths[i - 1], 8) << i;
  }
}

TEST(TitleStars, EveryDepthRangeIsSpreadOverTheWholeField) {
  // In any run of 16 neighbouring depths there are stars in each quarter of
  // the field, and they are not bunched up: no two within 40 units.
  std::vector<TitleStar> by_depth(title_stars().begin(), title_stars().end());
  std::sort(by_depth.begin(), by_depth.end(),
            [](const TitleStar& a, const TitleStar& b) { return a.z < b.z; });
  for (std::size_t first = 0; first + 16 <= by_depth.size(); ++first) {
    int quarters[2][2] = {};
    for (std::size_t i = first; i < first + 16; ++i) {
      ++quarters[by_depth[i].x >= 0][by_depth[i].y >= -30];
      for (std::size_t j = first; j < i; ++j) {
        const int dx = by_depth[i].x - by_depth[j].x;
        const int dy = by_depth[i].y - by_depth[j].y;
        EXPECT_GT(dx * dx + dy * dy, 40 * 40) << i << " " << j;
      }
    }
    for (const auto& half : quarters) {
      for (const int count : half) EXPECT_GE(count, 2) << "depths from star " << first;
    }
  }
}

std::string row_of(int screen, int row) {
  const std::span<const uint8_t> text = title_text();
  std::string line;
  for (int column = 0; column < kTitleColumns; ++column) {
    line += static_cast<char>(
        text[static_cast<std::size_t>(screen * kTitleScreenCells + row * kTitleColumns + column)]);
  }
  return line;
}

TEST(TitleText, SixScreensOfCentredRowsThenTheZeroByte) {
  const std::span<const uint8_t> text = title_text();
  ASSERT_EQ(text.size(), 6u * kTitleScreenCells + 1);
  EXPECT_EQ(text.back(), 0);
  // Text screens use rows 2 to 5, 2 to 6 and 3 to 5; each is followed by a
  // blank screen.
  const int first_rows[] = {2, 2, 3};
  const int last_rows[] = {5, 6, 5};
  for (int screen = 0; screen < 6; ++screen) {
    for (int row = 0; row < kTitleRows; ++row) {
      const std::string line = row_of(screen, row);
      const bool used =
          screen % 2 == 0 && row >= first_rows[screen / 2] && row <= last_rows[screen / 2];
      const std::size_t first = line.find_first_not_of(kTitleBlank);
      if (!used) {
        EXPECT_EQ(first, std::string::npos) << screen << " " << row << " " << line;
        continue;
      }
      ASSERT_NE(first, std::string::npos) << screen << " " << row;
      const std::size_t last = line.find_last_not_of(kTitleBlank);
      // Centred: as many blanks on the left as on the right, or one fewer.
      const std::size_t right = kTitleColumns - 1 - last;
      EXPECT_TRUE(first == right || first + 1 == right) << line;
      for (const char c : line) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == kTitleBlank) << line;
      // Words, not letters run together or blanks doubled.
      EXPECT_EQ(line.substr(first, last - first + 1).find("[["), std::string::npos) << line;
    }
  }
  EXPECT_EQ(row_of(0, 3), "[[QUORVANE[[[");
  EXPECT_EQ(row_of(2, 2), "[[QUORVANE[[[");
}

}  // namespace
}  // namespace intro

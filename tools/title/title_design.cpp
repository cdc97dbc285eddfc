/*
 * Builds the title's two data files as byte vectors. spread_stars places the stars with radical
 * inverses in bases 2 and 3, and star_file packs their coordinates into words. text_file cuts its
 * source into screens and passes each to screen_cells, which checks and centres the rows. Bad text
 * throws, so a caller never receives part of a file.
 */
#include "tools/title/title_design.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace title_tool {

namespace {

// The radical inverse of `index` in `base`: 0.5, 0.25, 0.75, ... for base 2.
double radical_inverse(int index, int base) {
  // Mirrors the digits of index behind the point: 5 in base 3 is 12, which gives 2/3 + 1/9 = 7/9.
  // Index 0 gives 0.
  double result = 0;
  double digit_value = 1.0 / base;
  for (; index > 0; index /= base, digit_value /= base) result += (index % base) * digit_value;
  return result;
}

// Maps 0 to low and 1 to high, rounding to the nearest whole number.
int16_t spread(double unit, int low, int high) {
  return static_cast<int16_t>(low + std::lround(unit * (high - low)));
}

// Stores the low byte first, in two's complement: -490 is 0xFE16 and becomes 0x16, 0xFE.
void put_word(std::vector<uint8_t>& bytes, int16_t value) {
  const auto word = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

std::vector<uint8_t> screen_cells(const std::vector<std::string>& rows, int screen) {
  if (rows.size() != intro::kTitleRows) {
    throw std::runtime_error("screen " + std::to_string(screen) + " has " +
                             std::to_string(rows.size()) + " rows, not 8");
  }
  std::vector<uint8_t> cells(intro::kTitleScreenCells, intro::kTitleBlank);
  for (int row = 0; row < intro::kTitleRows; ++row) {
    const std::string& line = rows[static_cast<std::size_t>(row)];
    if (line.size() > intro::kTitleColumns) {
      throw std::runtime_error("screen " + std::to_string(screen) + ": \"" + line +
                               "\" is longer than 13 letters");
    }
    // When the spare columns are odd in number, the extra one goes to the right: ten letters start
    // at column 1 and leave two blank after them.
    const int first = (intro::kTitleColumns - static_cast<int>(line.size())) / 2;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c != ' ' && (c < 'A' || c > 'Z')) {
        throw std::runtime_error("screen " + std::to_string(screen) + ": \"" + line +
                                 "\" holds a character the font lacks");
      }
      if (c != ' ') {
        cells[static_cast<std::size_t>(row * intro::kTitleColumns + first) + i] =
            static_cast<uint8_t>(c);
      }
    }
  }
  return cells;
}

}  // namespace

intro::TitleStars spread_stars() {
  intro::TitleStars stars;
  const int last = intro::kTitleStarCount - 1;
  for (int i = 0; i <= last; ++i) {
    // Even over the area of the ellipse that fills the stored ranges: the
    // far stars, which gather in the middle of the screen, make a round
    // cluster rather than a box.
    const double radius = std::sqrt(radical_inverse(i + 1, 2));
    const double angle = 2 * std::numbers::pi * radical_inverse(i + 1, 3);
    // The depth is worked out in whole numbers, multiplying before dividing: star 1 gets 10 + 622
    // / 78 = 17 and star 78 exactly 632.
    stars[static_cast<std::size_t>(i)] = {
        spread(0.5 + 0.5 * radius * std::cos(angle), kStarLeft, kStarRight),
        spread(0.5 + 0.5 * radius * std::sin(angle), kStarTop, kStarBottom),
        static_cast<int16_t>(kNearestStart + (kFarthestStart - kNearestStart) * i / last)};
  }
  return stars;
}

std::vector<uint8_t> star_file(const intro::TitleStars& stars) {
  std::vector<uint8_t> bytes;
  for (const intro::TitleStar& star : stars) {
    put_word(bytes, star.x);
    put_word(bytes, star.y);
    put_word(bytes, star.z);
  }
  return bytes;
}

std::vector<uint8_t> text_file(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> rows;
  int screen = 0;
  std::istringstream in(source);
  std::string line;
  const auto end_screen = [&]() {
    // Counts before the check, so error messages number the screens from 1.
    const std::vector<uint8_t> cells = screen_cells(rows, ++screen);
    bytes.insert(bytes.end(), cells.begin(), cells.end());
    rows.clear();
  };
  while (std::getline(in, line)) {
    if (line.starts_with('#')) continue;
    if (line == "--") {
      end_screen();
    } else {
      rows.push_back(line);
    }
  }
  // The last screen ends with the text, not with a separator. A closing "--" would open another
  // screen with no rows, which is refused.
  end_screen();
  bytes.push_back(0);
  return bytes;
}

}  // namespace title_tool

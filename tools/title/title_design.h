// The title's artwork: the starfield and the text screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "intro/data/title_data.h"

namespace title_tool {

// The stored x range -490 to 493, y range -457 to 397 and start depths 10 to
// 632.
inline constexpr int kStarLeft = -490;
inline constexpr int kStarRight = 493;
inline constexpr int kStarTop = -457;
inline constexpr int kStarBottom = 397;
inline constexpr int kNearestStart = 10;
inline constexpr int kFarthestStart = 632;

// 79 stars at evenly stepped depths, their x and y from a low-discrepancy
// sequence, so that every run of neighbouring depths is spread over the
// whole field and the sky looks even however near or far it is.
intro::TitleStars spread_stars();
std::vector<uint8_t> star_file(const intro::TitleStars& stars);

// The screens file (see screens.txt): each screen 8 rows, each row centred
// in the 13 columns, spaces and empty cells as '[', then the 0 byte. Throws
// std::runtime_error on a row too long, a bad character or a screen that is
// not 8 rows.
std::vector<uint8_t> text_file(const std::string& source);

}  // namespace title_tool

// The sine and cosine tables: 361 signed 16-bit entries for whole degrees 0
// to 360, 2048 times the sine or cosine truncated toward zero (full scale is
// stored one unit short, as 2047 and -2047). Products with
// them are shifted right (by 4, 7, 8 or 11 bits) with 32-bit intermediates.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

inline constexpr int kTrigEntries = 361;
using TrigTable = std::array<int16_t, kTrigEntries>;

const TrigTable& sine_table();
const TrigTable& cosine_table();

}  // namespace intro

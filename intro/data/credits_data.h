// The credits scroller's stored text and wave table, made by tools/credits:
//   credits_text.bin: lines of 11 large-letter characters ('A' to 'Z', and
//                     '[' for a blank), then a single 0 byte;
//   wave_table.bin:   360 signed 16-bit little-endian entries, 100 + 30 times
//                     the sine of the entry's degrees, rounded down.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace intro {

inline constexpr int kCreditsLineLength = 11;
inline constexpr int kWaveEntries = 360;
inline constexpr int16_t kWaveLowest = 70;
inline constexpr int16_t kWaveHighest = 129;

using WaveTable = std::array<int16_t, kWaveEntries>;

// Whether `text` is a credits text: at least one whole line of 'A' to '['
// characters, and its 0 byte as the last byte.
bool is_credits_text(std::span<const uint8_t> text);

// The stored text with its 0 byte, and the decoded wave table. A stored file
// of the wrong form (a character without a glyph, a wave entry outside 70 to
// 129) is refused with std::runtime_error rather than read out of bounds
// later.
std::span<const uint8_t> credits_text();
const WaveTable& wave_table();

}  // namespace intro

/*
 * Checks the embedded credits text and wave table on first use and hands out the same data on
 * later calls.
 */
#include "intro/data/credits_data.h"

#include <stdexcept>

#include "embedded/credits_text_data.h"
#include "embedded/wave_table_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {

static_assert(intro_data::wave_table_data.size() == 2u * kWaveEntries,
              "wave_table.bin has the wrong size");

WaveTable decode_wave_table() {
  const auto& bytes = intro_data::wave_table_data;
  WaveTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = stored::signed_word_at(bytes, i);
    stored::require(table[i] >= kWaveLowest && table[i] <= kWaveHighest,
                    "wave table: entry out of range");
  }
  return table;
}

}  // namespace

bool is_credits_text(std::span<const uint8_t> text) {
  // The text is one or more full lines plus a final byte; testing the minimum first keeps an empty
  // span from wrapping size() - 1.
  if (text.size() < kCreditsLineLength + 1 || (text.size() - 1) % kCreditsLineLength != 0) {
    return false;
  }
  for (const uint8_t c : text.first(text.size() - 1)) {
    // In ASCII '[' directly follows 'Z', so one range covers the letters and that character.
    if (c < 'A' || c > '[') return false;
  }
  return text.back() == 0;
}

std::span<const uint8_t> credits_text() {
  static const std::span<const uint8_t> text = [] {
    const std::span<const uint8_t> stored(intro_data::credits_text_data);
    if (!is_credits_text(stored)) throw std::runtime_error("credits text: not a credits text");
    // The span refers to the embedded array itself; no text is copied.
    return stored;
  }();
  return text;
}

const WaveTable& wave_table() {
  static const WaveTable table = decode_wave_table();
  return table;
}

}  // namespace intro

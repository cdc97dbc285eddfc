/*
 * Decodes two tables stored back to back, sine first, each on its accessor's first call.
 */
#include "intro/data/trig_tables.h"

#include <cstddef>

#include "embedded/trig_tables_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {
// The offset is in bytes but i counts 16-bit words from there: cosine starts at byte 2 * 361 =
// 722.
TrigTable decode(std::size_t first_byte) {
  TrigTable table{};
  for (int i = 0; i < kTrigEntries; ++i) {
    table[static_cast<std::size_t>(i)] = stored::signed_word_at(
        std::span(intro_data::trig_tables_data).subspan(first_byte), static_cast<std::size_t>(i));
  }
  return table;
}
}  // namespace

const TrigTable& sine_table() {
  static const TrigTable table = decode(0);
  return table;
}

const TrigTable& cosine_table() {
  static const TrigTable table = decode(2u * kTrigEntries);
  return table;
}

}  // namespace intro

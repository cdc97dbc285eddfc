#include "intro/data/trig_tables.h"

#include <cstddef>

#include "embedded/trig_tables_data.h"

namespace intro {

namespace {
TrigTable decode(std::size_t first_byte) {
  TrigTable table{};
  for (int i = 0; i < kTrigEntries; ++i) {
    const std::size_t at = first_byte + 2u * static_cast<std::size_t>(i);
    table[static_cast<std::size_t>(i)] = static_cast<int16_t>(
        intro_data::trig_tables_data[at] | intro_data::trig_tables_data[at + 1] << 8);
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

// Tiny song modules built in code for the music tests: a header, a few
// patterns and samples given in playing order, laid out as the module format
// stores them (back to front, each on a 16-byte boundary).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "intro/music/song_module_format.h"

namespace intro::testing {

class TinyModule {
 public:
  explicit TinyModule(int patterns = 1, int song_length = 1) {
    namespace sm = song_module;
    bytes_.assign(sm::kPatternsOffset + static_cast<uint32_t>(patterns) * sm::kPatternBytes, 0);
    bytes_[sm::kSongLengthOffset] = static_cast<uint8_t>(song_length);
    bytes_[sm::kHighestPatternOffset] = static_cast<uint8_t>(patterns - 1);
    pad_end();
  }

  TinyModule& order(int position, uint8_t pattern) {
    bytes_[song_module::kOrderTableOffset + static_cast<uint32_t>(position)] = pattern;
    return *this;
  }
  TinyModule& song_length(uint8_t length) {
    bytes_[song_module::kSongLengthOffset] = length;
    return *this;
  }
  TinyModule& cell(int pattern, int row, int channel, song_module::Cell cell) {
    const uint32_t at = song_module::kPatternsOffset +
                        song_module::cell_offset(static_cast<uint32_t>(pattern), row, channel);
    bytes_[at] = cell.note;
    bytes_[at + 1] = cell.sample;
    bytes_[at + 2] = cell.command;
    bytes_[at + 3] = cell.parameter;
    return *this;
  }
  // Appends sample data (given in playing order) for entry 1 to 31. A loop
  // restart of -1 means no loop (the field then holds the last index).
  TinyModule& sample(int entry, const std::vector<uint8_t>& playing_order, uint8_t volume,
                     int loop_restart = -1) {
    while (bytes_.size() % 16 != 0) bytes_.push_back(0);
    const auto data_position = static_cast<uint16_t>(bytes_.size() / 16);
    bytes_.insert(bytes_.end(), playing_order.rbegin(), playing_order.rend());
    const auto last_index = static_cast<uint16_t>(playing_order.size() - 1);
    const uint16_t restart = loop_restart < 0 ? last_index : static_cast<uint16_t>(loop_restart);
    write_entry(entry, data_position, last_index, volume, restart, loop_restart < 0 ? 0 : 1);
    defined_[static_cast<size_t>(entry - 1)] = true;
    pad_end();
    return *this;
  }
  // Writes an entry's fields as they stand (for malformed modules).
  TinyModule& write_entry(int entry, uint16_t data_position, uint16_t last_index, uint8_t volume,
                          uint16_t loop_restart, uint16_t loop_flag) {
    const uint32_t at = static_cast<uint32_t>(entry - 1) * song_module::kSampleEntryBytes;
    put16(at, data_position);
    put16(at + 2, last_index);
    bytes_[at + 4] = volume;
    bytes_[at + 5] = 0;
    put16(at + 6, loop_restart);
    put16(at + 8, loop_flag);
    return *this;
  }

  std::vector<uint8_t>& bytes() { return bytes_; }
  std::span<const uint8_t> image() const { return bytes_; }

 private:
  void put16(uint32_t at, uint16_t value) {
    bytes_[at] = static_cast<uint8_t>(value);
    bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  // Entries without a sample point just past the end of the file, as the
  // shipped module's empty entries do.
  void pad_end() {
    while (bytes_.size() % 16 != 0) bytes_.push_back(0);
    const auto past_end = static_cast<uint16_t>(bytes_.size() / 16);
    for (int entry = 1; entry <= song_module::kSampleEntries; ++entry) {
      if (!defined_[static_cast<size_t>(entry - 1)]) write_entry(entry, past_end, 0, 0, 0xFFFF, 0);
    }
  }

  std::vector<uint8_t> bytes_;
  std::array<bool, song_module::kSampleEntries> defined_{};
};

}  // namespace intro::testing

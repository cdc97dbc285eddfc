// The song module's layout: a 310-byte sample table, song length, highest
// pattern number and a 128-entry order table, then 1024-byte patterns of 64
// rows x 4 channels x 4-byte cells, then the sample data (8-bit unsigned,
// stored back to front, each sample on a 16-byte boundary). Little-endian,
// no signature, no stored size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace intro::song_module {

inline constexpr int kSampleEntries = 31;
inline constexpr uint32_t kSampleEntryBytes = 10;
inline constexpr uint32_t kSampleTableBytes = kSampleEntries * kSampleEntryBytes;  // 310
inline constexpr uint32_t kSongLengthOffset = 0x136;
inline constexpr uint32_t kHighestPatternOffset = 0x137;
inline constexpr uint32_t kOrderTableOffset = 0x138;
inline constexpr int kOrderEntries = 128;
inline constexpr uint32_t kPatternsOffset = 0x1C0;
inline constexpr int kRows = 64;
inline constexpr int kChannels = 4;
inline constexpr uint32_t kCellBytes = 4;
inline constexpr uint32_t kRowBytes = kChannels * kCellBytes;  // 16
inline constexpr uint32_t kPatternBytes = kRows * kRowBytes;   // 1024
inline constexpr uint8_t kMaxNote = 36;
inline constexpr uint8_t kMaxVolume = 64;

// Offsets inside a sample entry.
inline constexpr uint32_t kEntryDataPosition = 0;
inline constexpr uint32_t kEntryLastIndex = 2;
inline constexpr uint32_t kEntryVolume = 4;
inline constexpr uint32_t kEntryLoopRestart = 6;
inline constexpr uint32_t kEntryLoopFlag = 8;

struct SampleEntry {
  // File offset of the data / 16 (the Sound Blaster player turns it into a
  // memory segment in place).
  uint16_t data_position = 0;
  // Length in bytes minus 1.
  uint16_t last_index = 0;
  uint8_t volume = 0;
  // The stored index at which a looped sample goes on when its index would
  // fall below 0.
  uint16_t loop_restart = 0;
  uint16_t loop_flag = 0;
  bool looped() const { return loop_flag != 0; }
};

struct Cell {
  uint8_t note = 0;     // 0 = none, 1 to 36 = a pitch
  uint8_t sample = 0;   // 0 = none, 1 to 31
  uint8_t command = 0;  // 0 to 15
  uint8_t parameter = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline uint16_t read_u16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// `bytes` points at the 10 bytes of one entry.
inline SampleEntry parse_sample_entry(const uint8_t* bytes) {
  return SampleEntry{read_u16(bytes + kEntryDataPosition), read_u16(bytes + kEntryLastIndex),
                     bytes[kEntryVolume], read_u16(bytes + kEntryLoopRestart),
                     read_u16(bytes + kEntryLoopFlag)};
}

// `bytes` points at the 4 bytes of one cell.
inline Cell parse_cell(const uint8_t* bytes) {
  return Cell{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Offset of a cell inside the pattern area (row 0 to 63, channel 0 to 3).
constexpr uint32_t cell_offset(uint32_t pattern, int row, int channel) {
  return pattern * kPatternBytes + static_cast<uint32_t>(row) * kRowBytes +
         static_cast<uint32_t>(channel) * kCellBytes;
}

// Periods of notes 1 to 36, C of the lowest octave first; index 0 holds 0.
// clang-format off
inline constexpr std::array<uint16_t, kMaxNote + 1> kPeriods = {
    0,
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
// clang-format on

// The period of a note. Bound: a note above 36 (outside the table) gets
// period 0, the table's entry for "no note"; the outputs treat it as silence
// or their lowest step.
constexpr uint16_t note_period(uint8_t note) { return note <= kMaxNote ? kPeriods[note] : 0; }

}  // namespace intro::song_module

/*
 * Reads the song either from the whole file image, at the format's fixed offsets, or from parts
 * held separately. Both readers share the helpers that bound sample numbers, volumes and order
 * positions.
 */
#include "intro/music/song_source.h"

#include <algorithm>

namespace intro {

namespace sm = song_module;

namespace {

uint8_t bounded_volume(uint8_t stored) { return std::min(stored, sm::kMaxVolume); }
bool valid_sample(uint8_t sample) { return sample >= 1 && sample <= sm::kSampleEntries; }
uint16_t order_index(uint16_t position) { return position % sm::kOrderEntries; }

}  // namespace

uint8_t ModuleImageSong::song_length() const { return byte_at(sm::kSongLengthOffset); }

uint8_t ModuleImageSong::order_entry(uint16_t position) const {
  return byte_at(sm::kOrderTableOffset + order_index(position));
}

sm::Cell ModuleImageSong::cell(uint8_t pattern, int row, int channel) const {
  const uint32_t offset = sm::kPatternsOffset + sm::cell_offset(pattern, row, channel);
  // Tests the cell's end, so a cell cut off by the image's end reads as empty too. Even pattern
  // 255 stays far below the range of the 32-bit offset.
  if (offset + sm::kCellBytes > image_.size()) return {};
  return sm::parse_cell(&image_[offset]);
}

uint8_t ModuleImageSong::default_volume(uint8_t sample) const {
  if (!valid_sample(sample)) return 0;
  // Sample numbers start at 1, entries at 0: sample 3 reads byte 24.
  return bounded_volume(byte_at((sample - 1u) * sm::kSampleEntryBytes + sm::kEntryVolume));
}

uint8_t PatternMemorySong::order_entry(uint16_t position) const {
  return order[order_index(position)];
}

sm::Cell PatternMemorySong::cell(uint8_t pattern, int row, int channel) const {
  // Pattern 0 starts this memory, so no file offset is added.
  const uint32_t offset = sm::cell_offset(pattern, row, channel);
  if (offset + sm::kCellBytes > patterns.size()) return {};
  return sm::parse_cell(&patterns[offset]);
}

uint8_t PatternMemorySong::default_volume(uint8_t sample) const {
  if (!valid_sample(sample)) return 0;
  return bounded_volume(volumes[sample - 1u]);
}

}  // namespace intro

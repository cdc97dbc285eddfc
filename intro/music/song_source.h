// How the sequencer reads the song: song length, order table, pattern cells
// and the samples' default volumes. The Sound Blaster player reads them in
// place in its whole-file block (ModuleImageSong); the Gravis UltraSound
// player keeps a copy of the song length and order table and its own pattern
// memory (PatternMemorySong). Every read is bounded: whatever the module
// holds, nothing is read outside the bytes given.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "intro/music/song_module_format.h"

namespace intro {

class SongSource {
 public:
  virtual ~SongSource() = default;
  virtual uint8_t song_length() const = 0;
  // The pattern at a song position. Bound: the order table has 128 entries;
  // a position beyond it (a song length above 128, or 0, lets the position
  // run on) reads entry position mod 128.
  virtual uint8_t order_entry(uint16_t position) const = 0;
  // Row 0 to 63, channel 0 to 3. Bound: a pattern that the song does not hold
  // reads as empty cells.
  virtual song_module::Cell cell(uint8_t pattern, int row, int channel) const = 0;
  // The default volume of sample 1 to 31. Bounds: a sample number outside 1
  // to 31 has volume 0; a stored volume above 64 counts as 64, so that every
  // channel volume stays a row of the volume tables.
  virtual uint8_t default_volume(uint8_t sample) const = 0;
};

// The whole module file as one image (the Sound Blaster player's block in
// emulated memory, or a module built in a test). Fields beyond the end of
// the image read as 0.
class ModuleImageSong final : public SongSource {
 public:
  explicit ModuleImageSong(std::span<const uint8_t> image = {}) : image_(image) {}
  void set_image(std::span<const uint8_t> image) { image_ = image; }

  uint8_t song_length() const override;
  uint8_t order_entry(uint16_t position) const override;
  song_module::Cell cell(uint8_t pattern, int row, int channel) const override;
  uint8_t default_volume(uint8_t sample) const override;

 private:
  uint8_t byte_at(uint32_t offset) const { return offset < image_.size() ? image_[offset] : 0; }

  std::span<const uint8_t> image_;
};

// The song parts that a seeking reader keeps: song length, a copy of the
// order table, the pattern memory (pattern count x 1024 bytes, pattern 0
// first) and the default volume of each sample entry as stored.
class PatternMemorySong final : public SongSource {
 public:
  uint8_t length = 0;
  std::array<uint8_t, song_module::kOrderEntries> order{};
  std::span<const uint8_t> patterns;
  std::array<uint8_t, song_module::kSampleEntries> volumes{};

  uint8_t song_length() const override { return length; }
  uint8_t order_entry(uint16_t position) const override;
  song_module::Cell cell(uint8_t pattern, int row, int channel) const override;
  uint8_t default_volume(uint8_t sample) const override;
};

}  // namespace intro

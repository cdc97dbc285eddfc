/*
 * Turns a parsed score and the instrument samples into the bytes of a song module. The limits are
 * checked first, so the layout code can rely on sizes, volumes and loop points being in range. The
 * image is then allocated once at its final size, filled with zeros, and the fields are written at
 * their offsets. The same rounding to 16 bytes sizes the image and later steps through it, so the
 * two must stay in step.
 */
#include "tools/song/module_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace song {
namespace {

// Low byte first: 1234h is stored as 34h 12h. Bits above the sixteenth are dropped, so callers
// must pass values that fit.
void put_word(std::vector<uint8_t>& image, size_t offset, unsigned value) {
  image[offset] = static_cast<uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void check_limits(const Score& score, const std::vector<SampleData>& samples) {
  if (samples.size() > kSampleSlots) throw std::runtime_error("more than 31 samples");
  if (score.patterns.empty() || score.patterns.size() > kMaxPatterns) {
    throw std::runtime_error("a song has 1 to 63 patterns");
  }
  if (score.order.empty() || score.order.size() > kOrderEntries) {
    throw std::runtime_error("a song has 1 to 128 order entries");
  }
  for (uint8_t entry : score.order) {
    if (entry >= score.patterns.size())
      throw std::runtime_error("the order plays a pattern the song lacks");
  }
  for (const SampleData& sample : samples) {
    const int length = static_cast<int>(sample.bytes.size());
    if (length < kSilentLeadInBytes || length > kMaxSampleBytes) {
      throw std::runtime_error("sample " + sample.name + " must hold 4 to 32,768 bytes");
    }
    // The length test above has to come first: it guarantees the four bytes read here.
    if (!std::all_of(sample.bytes.begin(), sample.bytes.begin() + kSilentLeadInBytes,
                     [](uint8_t b) { return b == 0x80; })) {
      throw std::runtime_error("sample " + sample.name + " must start with four bytes of 80h");
    }
    if (sample.default_volume < 0 || sample.default_volume > kMaxVolume) {
      throw std::runtime_error("sample " + sample.name + " has a volume outside 0 to 64");
    }
    if (sample.loop_start && (*sample.loop_start < 0 || *sample.loop_start >= length)) {
      throw std::runtime_error("sample " + sample.name + " loops from outside its data");
    }
  }
  for (size_t number = 0; number < score.patterns.size(); ++number) {
    for (const Cell& cell : score.patterns[number]) {
      if (cell.note > kMaxNote) throw std::runtime_error("a note above 36");
      // Sample numbers count from 1, so one equal to samples.size() is still valid. Cells without
      // a note are not held to this.
      if (cell.note != 0 && (cell.sample == 0 || cell.sample > samples.size())) {
        throw std::runtime_error("pattern " + std::to_string(number) +
                                 " plays a note without one of the " +
                                 std::to_string(samples.size()) + " samples");
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> build_module(const Score& score, const std::vector<SampleData>& samples) {
  check_limits(score, samples);
  const size_t data_start = kPatternsOffset + score.patterns.size() * kPatternBytes;
  size_t end = data_start;
  for (const SampleData& sample : samples) {
    // Rounds up to whole 16-byte units: 100 bytes take (100 + 15) / 16 * 16 = 112.
    end += (sample.bytes.size() + kSampleAlignment - 1) / kSampleAlignment * kSampleAlignment;
  }
  // Positions are stored as 16-bit counts of 16-byte units, and unused entries store end itself,
  // so end is the largest that must fit.
  if (end / kSampleAlignment > 0xFFFF)
    throw std::runtime_error("sample data beyond the first megabyte");
  std::vector<uint8_t> image(end, 0);

  size_t offset = data_start;
  for (size_t slot = 0; slot < kSampleSlots; ++slot) {
    const size_t entry = slot * kSampleEntryBytes;
    // The last index, volume and loop flag of an unused entry keep the zeros of the fill.
    if (slot >= samples.size()) {
      put_word(image, entry, static_cast<unsigned>(end / kSampleAlignment));
      put_word(image, entry + 6, 0xFFFF);
      continue;
    }
    const SampleData& sample = samples[slot];
    const unsigned last = static_cast<unsigned>(sample.bytes.size() - 1);
    put_word(image, entry, static_cast<unsigned>(offset / kSampleAlignment));
    put_word(image, entry + 2, last);
    image[entry + 4] = static_cast<uint8_t>(sample.default_volume);
    // The data lies back to front, so the restart point counts from the other end: 100 bytes
    // looping from byte 40 give 99 - 40 = 59. Without a loop the field holds the same value as a
    // loop from byte 0, and the flag at +8 tells them apart.
    put_word(image, entry + 6,
             sample.loop_start ? last - static_cast<unsigned>(*sample.loop_start) : last);
    put_word(image, entry + 8, sample.loop_start ? 1 : 0);
    std::copy(sample.bytes.rbegin(), sample.bytes.rend(),
              image.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += (sample.bytes.size() + kSampleAlignment - 1) / kSampleAlignment * kSampleAlignment;
  }

  image[kSongLengthOffset] = static_cast<uint8_t>(score.order.size());
  // Cannot wrap to 255, because check_limits refuses an empty pattern list.
  image[kHighestPatternOffset] = static_cast<uint8_t>(score.patterns.size() - 1);
  std::copy(score.order.begin(), score.order.end(), image.begin() + kOrderOffset);
  // Not read by the players; our modules carry these bytes here.
  static constexpr uint8_t kUnread[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  std::copy(std::begin(kUnread), std::end(kUnread), image.begin() + kUnreadBytesOffset);

  size_t cell_offset = kPatternsOffset;
  for (const Pattern& pattern : score.patterns) {
    for (const Cell& cell : pattern) {
      image[cell_offset++] = cell.note;
      image[cell_offset++] = cell.sample;
      image[cell_offset++] = cell.command;
      image[cell_offset++] = cell.parameter;
    }
  }
  return image;
}

}  // namespace song

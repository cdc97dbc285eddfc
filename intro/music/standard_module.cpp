#include "intro/music/standard_module.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "intro/music/song_module_format.h"
#include "intro/music/song_source.h"

// How our format and our Gravis UltraSound player's sequencer map onto the
// standard module and its usual reading (the differences that remain are
// marked "Differs"):
// - Periods: notes 1 to 36 are the standard three octaves, and the period
//   table is the standard one (finetune 0). A note above 36 has period 0,
//   which the standard reads as no note. Differs: our player starts such a
//   note at period 0.
// - Sample numbers: the standard restarts a channel's volume from the
//   sample's default whenever a cell names a sample; our player takes it only
//   from a note (and not with command 3). So a sample number is written only
//   beside a note whose command is not 3.
// - Commands our player ignores (0 arpeggio, 4 to 9, B position jump, E) are
//   written as no command; D pattern break ignores its parameter, so it is
//   written D00; A with both nibbles set slides up by the high one, so it is
//   written with the low nibble cleared; C above 64 means 64.
// - F sets the speed for any parameter in our player. Differs: from 20h on
//   the standard reads a tempo instead; such a parameter is written as 1Fh,
//   the slowest speed the standard has. F00 (a row of 65,536 ticks in our
//   player) means stop in some standard players and nothing in others.
// - Differs: our player starts at speed 3, the standard at 6; the shipped
//   song sets speed 3 on its first row, so both agree there.
// - Differs: slides are held within periods 108 to 906 in our player; the
//   standard's bounds are those of its own player (113 to 856 in most).
// - Differs: 3 with parameter 0 does not move in our player; the standard
//   reuses the last speed.
// - Samples: stored back to front and unsigned in our format, written in
//   playing order and signed. Our player's loop goes on one byte before the
//   loop restart's playing position; the standard counts loops in 2-byte
//   words, so an odd loop start is moved on by one byte with that byte
//   appended (the same sequence of bytes plays), and a loop of an odd length
//   or of less than two words is written over again until it is neither. An unlooped sample of odd
//   length gets one zero byte. A sample that lies outside the module is written empty; its bytes
//   beyond the end of the module read as the zero level.
// The Sound Blaster player's policy differs from the Gravis UltraSound's,
// and so from the export, where the standard agrees with it instead: it
// starts at speed 6, acts on B (position jump) and 9 (sample offset), takes a
// sample's default volume from a sample number without a note, keeps a slide
// to note running at its target, skips volume slide steps that would leave
// 0 to 63 rather than holding them, reads F from 20h on as a tempo, and
// bounds no slide.

namespace intro {

namespace {

namespace sm = song_module;

constexpr std::string_view kTitle = "quorvane distort";
constexpr std::string_view kTag = "M.K.";
constexpr uint32_t kNameBytes = 22;
constexpr uint32_t kLargestSampleBytes = 2 * 0xFFFF;
constexpr uint8_t kSlowestSpeed = 0x1F;
constexpr uint8_t kRestartByte = 0x7F;

struct StandardSample {
  std::vector<uint8_t> data;  // signed, playing order, even length
  uint8_t volume = 0;
  uint32_t loop_start = 0;  // bytes, even
  uint32_t loop_bytes = 0;  // 0: not looped
};

void put_big_endian16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put_text(std::vector<uint8_t>& out, std::string_view text, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

StandardSample convert_sample(std::span<const uint8_t> song, const sm::SampleEntry& entry) {
  StandardSample sample;
  sample.volume = std::min(entry.volume, sm::kMaxVolume);
  const uint32_t first = uint32_t{entry.data_position} * 16;
  if (first >= song.size()) return sample;
  const uint32_t length = uint32_t{entry.last_index} + 1;
  std::vector<uint8_t>& data = sample.data;
  for (uint32_t position = 0; position < length; ++position) {
    const uint32_t stored = first + entry.last_index - position;
    const uint8_t level = stored < song.size() ? song[stored] : 0x80;
    data.push_back(level ^ 0x80);
  }
  if (!entry.looped()) {
    if (data.size() % 2 != 0) data.push_back(0);
    return sample;
  }
  // The loop of our player: one byte before the restart's playing position
  // (at least the first byte), to the end.
  const int32_t restart_position = int32_t{entry.last_index} - entry.loop_restart - 1;
  uint32_t start =
      static_cast<uint32_t>(std::clamp<int32_t>(restart_position, 0, entry.last_index));
  if (start % 2 != 0) {
    data.push_back(data[start]);
    ++start;
  }
  // Whole words, and at least two of them (one word means no loop).
  const auto loop_length = static_cast<uint32_t>(data.size()) - start;
  while ((data.size() - start) % 2 != 0 || data.size() - start < 4) {
    if (data.size() + loop_length > kLargestSampleBytes) break;
    data.insert(data.end(), data.begin() + start, data.begin() + start + loop_length);
  }
  // Bound: only a sample longer than any the format allows still needs this.
  if (data.size() > kLargestSampleBytes) data.resize(kLargestSampleBytes);
  if (data.size() % 2 != 0) data.pop_back();
  sample.loop_start = std::min<uint32_t>(start, static_cast<uint32_t>(data.size()));
  sample.loop_bytes = static_cast<uint32_t>(data.size()) - sample.loop_start;
  return sample;
}

// Command and parameter as the standard reads them, for what our player does.
std::array<uint8_t, 2> convert_command(const sm::Cell& cell) {
  const uint8_t x = cell.parameter >> 4;
  switch (cell.command) {
    case 0x1:
    case 0x2:
    case 0x3: return {cell.command, cell.parameter};
    case 0xA: return {0xA, x != 0 ? static_cast<uint8_t>(x << 4) : cell.parameter};
    case 0xC: return {0xC, std::min(cell.parameter, sm::kMaxVolume)};
    case 0xD: return {0xD, 0};
    case 0xF: return {0xF, std::min(cell.parameter, kSlowestSpeed)};
    default: return {0, 0};
  }
}

void put_cell(std::vector<uint8_t>& out, const sm::Cell& cell) {
  const uint16_t period = sm::note_period(cell.note);
  const uint8_t sample = cell.note != 0 && cell.command != 0x3 ? cell.sample : 0;
  const std::array<uint8_t, 2> command = convert_command(cell);
  out.push_back(static_cast<uint8_t>((sample & 0xF0) | (period >> 8 & 0x0F)));
  out.push_back(static_cast<uint8_t>(period));
  out.push_back(static_cast<uint8_t>((sample & 0x0F) << 4 | command[0]));
  out.push_back(command[1]);
}

}  // namespace

std::vector<uint8_t> export_standard_module(std::span<const uint8_t> song) {
  const ModuleImageSong source(song);
  std::array<sm::SampleEntry, sm::kSampleEntries> entries{};
  for (int i = 0; i < sm::kSampleEntries; ++i) {
    std::array<uint8_t, sm::kSampleEntryBytes> bytes{};
    for (uint32_t b = 0; b < sm::kSampleEntryBytes; ++b) {
      const uint32_t at = i * sm::kSampleEntryBytes + b;
      bytes[b] = at < song.size() ? song[at] : 0;
    }
    entries[i] = sm::parse_sample_entry(bytes.data());
  }

  std::vector<uint8_t> out;
  put_text(out, kTitle, 20);
  std::array<StandardSample, sm::kSampleEntries> samples;
  for (int i = 0; i < sm::kSampleEntries; ++i) {
    samples[i] = convert_sample(song, entries[i]);
    const StandardSample& sample = samples[i];
    put_text(out, {}, kNameBytes);
    put_big_endian16(out, static_cast<uint32_t>(sample.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(sample.volume);
    put_big_endian16(out, sample.loop_start / 2);
    put_big_endian16(out, sample.loop_bytes != 0 ? sample.loop_bytes / 2 : 1);
  }

  // Bound: a song length outside 1 to 128 plays as the order table allows.
  const uint8_t length = std::clamp<uint8_t>(source.song_length(), 1, sm::kOrderEntries);
  out.push_back(length);
  out.push_back(kRestartByte);
  uint8_t highest_pattern = 0;
  for (uint16_t position = 0; position < sm::kOrderEntries; ++position) {
    const uint8_t pattern = source.order_entry(position);
    highest_pattern = std::max(highest_pattern, pattern);
    out.push_back(pattern);
  }
  put_text(out, kTag, 4);

  for (int pattern = 0; pattern <= highest_pattern; ++pattern) {
    for (int row = 0; row < sm::kRows; ++row) {
      for (int channel = 0; channel < sm::kChannels; ++channel) {
        put_cell(out, source.cell(static_cast<uint8_t>(pattern), row, channel));
      }
    }
  }
  for (const StandardSample& sample : samples) {
    out.insert(out.end(), sample.data.begin(), sample.data.end());
  }
  return out;
}

}  // namespace intro

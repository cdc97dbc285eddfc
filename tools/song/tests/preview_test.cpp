// The preview plays a module as the sequencer walks it: notes start on the
// ticks of their rows, at their periods and volumes, and the voices sound
// their samples at v/64 with their loops.
#include "tools/song/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "tools/song/instruments.h"
#include "tools/song/module_writer.h"
#include "tools/song/score.h"
#include "tools/song/song_format.h"

namespace song {

// Found by GoogleTest through the type's namespace.
void PrintTo(const NoteStart& note, std::ostream* out);
void PrintTo(const NoteStart& note, std::ostream* out) {
  *out << "{at sample " << note.at_sample << ", channel " << note.channel << ", sample "
       << note.sample << ", period " << note.period << ", volume " << note.volume << "}";
}

namespace {

constexpr size_t kSamplesPerTick = kPreviewRateHz / kTicksPerSecond;  // 882

// Four bytes of lead-in, then `level` held for `bytes` bytes.
SampleData held_level(uint8_t level, int bytes, int volume, std::optional<int> loop_start) {
  SampleData sample{"held", std::vector<uint8_t>(kSilentLeadInBytes, 0x80), volume, loop_start};
  // g++ 12 at -O3 sees the vector's insert copy past its end, which cannot
  // happen (a known false positive of its -Warray-bounds and
  // -Wstringop-overread); off here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
  sample.bytes.insert(sample.bytes.end(), static_cast<size_t>(bytes), level);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
  return sample;
}

Cell& cell(Score& score, int row, int channel) {
  return score.patterns[0][static_cast<size_t>(row * kChannels + channel)];
}

Score one_pattern() {
  Score score;
  score.order = {0};
  score.patterns.resize(1);
  return score;
}

TEST(Preview, NotesStartOnTheTicksOfTheirRowsAtTheirPeriods) {
  Score score = one_pattern();
  cell(score, 0, 0) = Cell{1, 1, 0, 0};        // C-1
  cell(score, 0, 1) = Cell{13, 1, 0xC, 0x20};  // C-2 at volume 32
  cell(score, 0, 2) = Cell{25, 2, 0, 0};       // C-3
  cell(score, 0, 3) = Cell{36, 2, 0, 0};       // B-3
  cell(score, 2, 0) = Cell{20, 2, 0, 0};       // G-2
  const std::vector<uint8_t> module = build_module(
      score, {held_level(0xC0, 100, 40, std::nullopt), held_level(0xC0, 100, 64, std::nullopt)});

  const Preview preview = render_preview(module, 0.2);

  // No speed command: three ticks a row, so row 2 plays on the seventh tick.
  const std::vector<NoteStart> expected = {
      {0, 0, 1, 856, 40},
      {0, 1, 1, 428, 32},
      {0, 2, 2, 214, 64},
      {0, 3, 2, 113, 64},
      {6 * kSamplesPerTick, 0, 2, 285, 64},
  };
  EXPECT_EQ(preview.notes, expected);
}

TEST(Preview, APositionEndsWhereTheNextPlaysItsRowZero) {
  Score score;
  score.order = {0, 1};
  score.patterns.resize(2);
  score.patterns[0][1 * kChannels] = Cell{0, 0, 0xD, 0};  // break after row 1
  const std::vector<uint8_t> module = build_module(score, {held_level(0xC0, 100, 64, {})});

  const Preview preview = render_preview(module, 1.0);

  ASSERT_EQ(preview.positions.size(), 2u);
  EXPECT_EQ(preview.positions[0].count, 2 * 3 * kSamplesPerTick);
  EXPECT_EQ(preview.positions[1].count, preview.mix.size() - 2 * 3 * kSamplesPerTick);
}

// Largest distance of mix[from, to) from `level`.
double deviation(const std::vector<float>& mix, size_t from, size_t to, double level) {
  double largest = 0;
  for (size_t i = from; i < to; ++i) largest = std::max(largest, std::fabs(mix[i] - level));
  return largest;
}

TEST(Preview, VoicesSoundAtTheirVolumeLoopsHoldAndOneShotsEnd) {
  // A one-shot of 204 bytes; a sample of 104 bytes, then a loop of 103 at
  // another level.
  SampleData looped = held_level(0xC0, 100, 64, std::nullopt);
  looped.loop_start = static_cast<int>(looped.bytes.size());
  looped.bytes.insert(looped.bytes.end(), 103, 0xA0);
  Score score = one_pattern();
  cell(score, 0, 0) = Cell{13, 1, 0, 0};       // +0.5 at volume 64
  cell(score, 0, 1) = Cell{13, 2, 0xC, 0x20};  // +0.5, then +0.25, at volume 32
  const std::vector<uint8_t> module =
      build_module(score, {held_level(0xC0, 200, 64, std::nullopt), looped});

  const Preview preview = render_preview(module, 1.0);

  // Period 428 steps 0.19 bytes a sample: the lead-in is over after 22
  // samples, the loop first begins after about 548 and comes round every
  // 543, and the one-shot ends after about 1,076.
  ASSERT_EQ(preview.mix.size(), static_cast<size_t>(kPreviewRateHz));
  EXPECT_LT(deviation(preview.mix, 0, 15, 0), 1e-6);
  EXPECT_LT(deviation(preview.mix, 30, 540, (0.5 + 0.25) / kChannels), 1e-6);
  EXPECT_LT(deviation(preview.mix, 550, 1070, (0.5 + 0.125) / kChannels), 1e-6);
  EXPECT_LT(deviation(preview.mix, 1080, preview.mix.size(), 0.125 / kChannels), 1e-6);
}

}  // namespace
}  // namespace song

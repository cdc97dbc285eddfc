// The song module through both song sources, each under both players'
// sequencer policies: the in-place reader on the whole image, and the
// seeking reader's copy (song length, order table, the patterns the header
// announces as far as the file holds them, default volumes) as the Gravis
// UltraSound player keeps it. Every event must keep the bounds the outputs
// rely on.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_module_format.h"
#include "intro/music/song_source.h"
#include "intro/music/testing/module_checks.h"

namespace {

namespace sm = intro::song_module;

// Enough ticks for several rows at the slowest speeds the fuzzer tends to
// reach, and for a position jump or two.
constexpr int kTicks = 1500;

void play(const intro::SongSource& song, const intro::SequencerPolicy& policy) {
  const intro::testing::Fail fail = [](const char* what) { fuzz::check(false, what); };
  intro::testing::CheckingOutput output(fail);
  intro::Sequencer sequencer(policy, song, output);
  sequencer.start();
  for (int tick = 0; tick < kTicks; ++tick) {
    sequencer.tick();
    intro::testing::check_sequencer(sequencer, fail);
  }
}

uint8_t byte_at(const uint8_t* data, size_t size, size_t offset) {
  return offset < size ? data[offset] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const intro::ModuleImageSong in_place({data, size});

  intro::PatternMemorySong kept;
  kept.length = byte_at(data, size, sm::kSongLengthOffset);
  for (int position = 0; position < sm::kOrderEntries; ++position) {
    kept.order[position] = byte_at(data, size, sm::kOrderTableOffset + position);
  }
  for (int entry = 0; entry < sm::kSampleEntries; ++entry) {
    kept.volumes[entry] = byte_at(data, size, entry * sm::kSampleEntryBytes + sm::kEntryVolume);
  }
  const size_t announced =
      (byte_at(data, size, sm::kHighestPatternOffset) + size_t{1}) * sm::kPatternBytes;
  const size_t held = size > sm::kPatternsOffset ? size - sm::kPatternsOffset : 0;
  // A copy of exactly the bytes kept, so that a read past them is caught.
  const std::vector<uint8_t> pattern_memory(
      data + std::min<size_t>(size, sm::kPatternsOffset),
      data + std::min<size_t>(size, sm::kPatternsOffset) + std::min(announced, held));
  kept.patterns = pattern_memory;

  for (const intro::SongSource* song : {static_cast<const intro::SongSource*>(&in_place),
                                        static_cast<const intro::SongSource*>(&kept)}) {
    play(*song, intro::kGusSequencerPolicy);
    play(*song, intro::kSbSequencerPolicy);
  }
  return 0;
}

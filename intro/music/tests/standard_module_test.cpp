// The song as a standard module: its layout, the commands and samples as a
// standard player reads them, and the whole song played by a general player
// (libxmp) tick for tick against our sequencer under the Gravis UltraSound
// player's policy.
#include "intro/music/standard_module.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_source.h"
#include "intro/music/tests/tiny_module.h"

namespace intro {
namespace {

using song_module::Cell;
using testing::TinyModule;

constexpr size_t kHeaderBytes = 1084;

uint16_t big_endian16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Sample header i (0 to 30) of a standard module: length, volume, loop start
// and loop length, all lengths in bytes.
struct Header {
  uint32_t length, volume, loop_start, loop_length;
};
Header header(const std::vector<uint8_t>& mod, int i) {
  const size_t at = 20 + 30 * static_cast<size_t>(i) + 22;
  return {2u * big_endian16(mod, at), mod[at + 3], 2u * big_endian16(mod, at + 4),
          2u * big_endian16(mod, at + 6)};
}

TEST(StandardModule, TheShippedSongLaysOutAsAFourChannelModule) {
  const std::span<const uint8_t> song = song_module_image();
  const std::vector<uint8_t> mod = export_standard_module(song);
  ASSERT_GE(mod.size(), kHeaderBytes);
  EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");
  EXPECT_EQ(mod[950], song[song_module::kSongLengthOffset]);
  uint8_t highest = 0;
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(mod[952 + i], song[song_module::kOrderTableOffset + i]) << i;
    highest = std::max(highest, mod[952 + i]);
  }
  size_t sample_bytes = 0;
  for (int i = 0; i < 31; ++i) sample_bytes += header(mod, i).length;
  EXPECT_EQ(mod.size(), kHeaderBytes + 1024u * (highest + 1u) + sample_bytes);
  // The first row of the song: note 20 (period 285) with sample 1 and F03.
  const size_t cell = kHeaderBytes + 1024u * mod[952];
  EXPECT_EQ((mod[cell] & 0x0F) << 8 | mod[cell + 1], 285);
  EXPECT_EQ((mod[cell] & 0xF0) | mod[cell + 2] >> 4, 1);
  EXPECT_EQ(mod[cell + 2] & 0x0F, 0xF);
  EXPECT_EQ(mod[cell + 3], 3);
}

TEST(StandardModule, CommandsAreWrittenAsAStandardPlayerReadsWhatOursDoes) {
  struct Case {
    Cell cell;
    std::array<uint8_t, 4> bytes;
  };
  const Case cases[] = {
      // A note with its sample; the sample number spans both nibbles.
      {{13, 0x12, 0, 0}, {0x11, 0xAC, 0x20, 0x00}},
      // Arpeggio, vibrato, tremolo, offset, jump and E do nothing in ours.
      {{0, 0, 0x0, 0x37}, {0, 0, 0x00, 0x00}},
      {{0, 0, 0x4, 0x37}, {0, 0, 0x00, 0x00}},
      {{0, 0, 0x9, 0x10}, {0, 0, 0x00, 0x00}},
      {{0, 0, 0xB, 0x02}, {0, 0, 0x00, 0x00}},
      {{0, 0, 0xE, 0x11}, {0, 0, 0x00, 0x00}},
      // A sample number without a note does not restart the volume in ours.
      {{0, 5, 0xC, 0x20}, {0, 0, 0x0C, 0x20}},
      // Nor with a slide to note.
      {{25, 5, 0x3, 0x08}, {0x00, 0xD6, 0x03, 0x08}},
      {{0, 0, 0xC, 0x70}, {0, 0, 0x0C, 0x40}},
      {{0, 0, 0xA, 0x35}, {0, 0, 0x0A, 0x30}},
      {{0, 0, 0xA, 0x05}, {0, 0, 0x0A, 0x05}},
      {{0, 0, 0xD, 0x20}, {0, 0, 0x0D, 0x00}},
      {{0, 0, 0xF, 0x03}, {0, 0, 0x0F, 0x03}},
      {{0, 0, 0xF, 0x7D}, {0, 0, 0x0F, 0x1F}},
      {{0, 0, 0x1, 0x04}, {0, 0, 0x01, 0x04}},
      // A note beyond the table has no period.
      {{40, 1, 0, 0}, {0x00, 0x00, 0x10, 0x00}},
  };
  for (const Case& c : cases) {
    TinyModule module;
    module.sample(1, std::vector<uint8_t>(4, 0x80), 64);
    module.cell(0, 0, 0, c.cell);
    const std::vector<uint8_t> mod = export_standard_module(module.image());
    const std::array<uint8_t, 4> written = {mod[kHeaderBytes], mod[kHeaderBytes + 1],
                                            mod[kHeaderBytes + 2], mod[kHeaderBytes + 3]};
    EXPECT_EQ(written, c.bytes) << int{c.cell.note} << " " << int{c.cell.sample} << " "
                                << int{c.cell.command} << " " << int{c.cell.parameter};
  }
}

// The first `count` bytes a sample plays: from the start, then round its loop.
std::vector<uint8_t> played(const std::vector<uint8_t>& data, size_t loop_start, bool looped,
                            size_t count) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (out.size() < count && at < data.size()) {
    out.push_back(data[at++]);
    if (at == data.size() && looped) at = loop_start;
  }
  return out;
}

TEST(StandardModule, SamplesPlayTheSameBytesInPlayingOrderWithTheirLoops) {
  struct Case {
    int length;
    int loop_restart;  // -1: no loop
  };
  // Even and odd lengths and loop starts; a loop restart at the last index
  // (our player's loop would start before the first byte).
  for (const Case c : {Case{8, 3}, Case{8, 4}, Case{9, 3}, Case{9, 4}, Case{7, -1}, Case{6, -1},
                       Case{5, 4}, Case{1, 0}}) {
    std::vector<uint8_t> ours(static_cast<size_t>(c.length));
    for (size_t i = 0; i < ours.size(); ++i) ours[i] = static_cast<uint8_t>(0x80 + 3 * i + 1);
    TinyModule module;
    module.sample(1, ours, 40, c.loop_restart);
    const std::vector<uint8_t> mod = export_standard_module(module.image());
    const Header h = header(mod, 0);
    ASSERT_EQ(h.length % 2, 0u);
    EXPECT_EQ(h.volume, 40u);
    const size_t data_at = mod.size() - h.length;
    const std::vector<uint8_t> data(mod.begin() + static_cast<std::ptrdiff_t>(data_at), mod.end());
    std::vector<uint8_t> signed_ours;
    for (const uint8_t level : ours) signed_ours.push_back(level ^ 0x80);
    const bool looped = c.loop_restart >= 0;
    // Our player goes on one byte before the restart's playing position.
    const size_t our_loop =
        looped ? static_cast<size_t>(std::max(c.length - 1 - c.loop_restart - 1, 0)) : 0;
    // A loop of one word is the standard's mark of no loop.
    EXPECT_EQ(h.loop_length > 2, looped) << c.length << " " << c.loop_restart;
    const size_t count = looped ? 4 * static_cast<size_t>(c.length) : ours.size();
    EXPECT_EQ(played(data, h.loop_start, looped, count),
              played(signed_ours, our_loop, looped, count))
        << c.length << " " << c.loop_restart;
    // An odd unlooped sample ends in one byte of the zero level.
    if (!looped && data.size() > ours.size()) {
      EXPECT_EQ(data.back(), 0);
    }
  }
}

TEST(StandardModule, ASampleOutsideTheModuleIsWrittenEmpty) {
  TinyModule module;
  module.write_entry(1, 0xFFFF, 100, 64, 100, 0);
  const std::vector<uint8_t> mod = export_standard_module(module.image());
  EXPECT_EQ(header(mod, 0).length, 0u);
  EXPECT_EQ(export_standard_module({}).size(), kHeaderBytes + 1024);
}

// Which channels have started a note; their periods and volumes are read
// from the sequencer's channel state.
class ChannelWatch final : public VoiceOutput {
 public:
  void start_note(int channel, uint8_t, uint8_t, uint16_t, uint8_t) override {
    started[static_cast<size_t>(channel)] = true;
  }
  void set_period(int, uint16_t) override {}
  void set_volume(int, uint8_t) override {}
  std::array<bool, 4> started{};
};

TEST(StandardModule, AGeneralPlayerPlaysTheWholeSongAsOurSequencerDoes) {
  const std::span<const uint8_t> song = song_module_image();
  const std::vector<uint8_t> mod = export_standard_module(song);
  const std::unique_ptr<char, void (*)(xmp_context)> context(xmp_create_context(),
                                                             xmp_free_context);
  ASSERT_EQ(xmp_load_module_from_memory(context.get(), mod.data(), static_cast<long>(mod.size())),
            0);
  ASSERT_EQ(xmp_start_player(context.get(), 44100, 0), 0);
  ModuleImageSong source(song);
  ChannelWatch watch;
  Sequencer sequencer(kGusSequencerPolicy, source, watch);
  sequencer.start();
  int ticks = 0;
  for (;; ++ticks) {
    ASSERT_EQ(xmp_play_frame(context.get()), 0);
    xmp_frame_info info;
    xmp_get_frame_info(context.get(), &info);
    if (info.loop_count > 0) break;
    // On a row tick both play the same row of the same song position.
    if (sequencer.tick_countdown() == 1) {
      ASSERT_EQ(info.pos, sequencer.song_position()) << "tick " << ticks;
      ASSERT_EQ(info.row, sequencer.row()) << "tick " << ticks;
      ASSERT_EQ(info.frame, 0) << "tick " << ticks;
    }
    sequencer.tick();
    for (int channel = 0; channel < 4; ++channel) {
      if (!watch.started[static_cast<size_t>(channel)]) continue;
      const xmp_channel_info& theirs = info.channel_info[channel];
      const ChannelState& ours = sequencer.channel(channel);
      // The general player keeps periods in 4096ths, computed from the note
      // by a formula rather than read from the period table: within a unit.
      ASSERT_NEAR(theirs.period / 4096.0, ours.period, 1.0)
          << "tick " << ticks << " channel " << channel;
      // Where they must differ: once an unlooped sample has played to its
      // end, the general player reports the silent voice's volume as 0; our
      // sequencer keeps the channel volume (the voice is silent as well).
      const Header sample = header(mod, theirs.sample);
      const bool ended = sample.loop_length <= 2 && theirs.position >= sample.length;
      if (!ended) {
        ASSERT_EQ(theirs.volume, ours.volume) << "tick " << ticks << " channel " << channel;
      }
    }
  }
  // The whole song: 30 positions of 64 rows at speed 3.
  EXPECT_EQ(ticks, 30 * 64 * 3);
}

}  // namespace
}  // namespace intro

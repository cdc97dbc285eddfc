// What the players' outputs rely on, checked while malformed modules play:
// for the randomised tests and the fuzz targets alike, each reporting a
// failed check in its own way through `Fail`.
#pragma once

#include <cstdint>
#include <functional>

#include "intro/music/sb_mixer.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_module_format.h"

namespace intro::testing {

using Fail = std::function<void(const char* what)>;

// Every event for a channel 0 to 3, volumes 0 to 64, a note's period its
// note's, tempo requests of 20h or more.
class CheckingOutput final : public VoiceOutput {
 public:
  explicit CheckingOutput(Fail fail) : fail_(std::move(fail)) {}

  void start_note(int channel, uint8_t, uint8_t note, uint16_t period, uint8_t volume) override {
    check_channel(channel);
    check(volume <= song_module::kMaxVolume, "a note's volume is above 64");
    check(period == song_module::note_period(note), "a note's period is not its note's");
  }
  void set_period(int channel, uint16_t) override { check_channel(channel); }
  void set_volume(int channel, uint8_t volume) override {
    check_channel(channel);
    check(volume <= song_module::kMaxVolume, "a volume above 64");
  }
  void tempo_request(uint8_t tempo) override { check(tempo >= 0x20, "a tempo request below 20h"); }
  void sample_offset(int channel, uint8_t) override { check_channel(channel); }

 private:
  void check(bool holds, const char* what) const {
    if (!holds) fail_(what);
  }
  void check_channel(int channel) const {
    check(channel >= 0 && channel < song_module::kChannels,
          "an event for a channel outside 0 to 3");
  }

  Fail fail_;
};

// After a tick: the row 0 to 63 and every channel's volume 0 to 64.
inline void check_sequencer(const Sequencer& sequencer, const Fail& fail) {
  if (sequencer.row() < 0 || sequencer.row() >= song_module::kRows) fail("a row outside 0 to 63");
  for (int channel = 0; channel < song_module::kChannels; ++channel) {
    if (sequencer.channel(channel).volume > song_module::kMaxVolume) {
      fail("a channel volume above 64");
    }
  }
}

// Every mixer channel's volume 0 to 64, and every one that reads memory
// reading inside the module's block [block_start, block_end).
inline void check_mixer(const SbMixer& mixer, const uint8_t* block_start, const uint8_t* block_end,
                        const Fail& fail) {
  for (int channel = 0; channel < song_module::kChannels; ++channel) {
    const SbMixerChannel& c = mixer.channel(channel);
    if (c.volume > song_module::kMaxVolume) fail("a mixer channel's volume is above 64");
    if (c.readable == 0) continue;
    if (c.data < block_start || c.data + c.readable > block_end) {
      fail("a mixer channel reads outside the module's block");
    }
  }
}

}  // namespace intro::testing

// The Sound Blaster player's software mixer: four channels, each stepping
// down through a sample stored back to front, averaged into a 1024-byte
// buffer of unsigned 8-bit mono (80h is silence) that the card plays by DMA.
// One run mixes 8 output samples at the write position.
#pragma once

#include <array>
#include <cstdint>

#include "intro/music/song_module_format.h"

namespace intro {

// A sample as the mixer reads it. Bound: stored indices at or above
// `readable` lie outside the module's memory block and read as 80h, so a
// data position, loop restart or sample offset that points outside the
// block gives silence instead of a read outside it.
struct SbSample {
  const uint8_t* data = nullptr;  // the byte at stored index i is data[i]
  uint32_t readable = 0;
  uint16_t last_index = 0;
  bool looped = false;
  uint16_t loop_restart = 0;
};

struct SbMixerChannel {
  const uint8_t* data = nullptr;
  uint32_t readable = 0;
  // Counts down: the data is stored back to front.
  uint16_t index = 0;
  uint8_t phase = 0;
  // High byte whole source bytes per output sample, low byte 1/256ths.
  uint16_t step = 0;
  uint8_t volume = song_module::kMaxVolume;
  // The volume table's row for `volume`.
  const uint8_t* volume_row = nullptr;
  bool looped = false;
  uint16_t loop_restart = 0;
  // An inactive channel contributes 80h.
  bool active = false;
};

class SbMixer {
 public:
  static constexpr int kBufferBytes = 1024;
  static constexpr int kFirstWritePosition = 200;
  static constexpr int kSamplesPerRun = 8;
  // The period step table covers 0 to 880, with a step of 0 (the channel
  // holds its current byte) below 100.
  static constexpr uint16_t kLowestSteppedPeriod = 100;
  static constexpr uint16_t kHighestPeriod = 880;

  // note step[n] = floor(K x 768 / period[n]) for notes 1 to 36; period
  // step[p] = floor(K x 768 / p) for periods 100 to 880.
  void build_step_tables(uint16_t step_k);
  // Write position 200; every channel inactive with index 0, phase 0, step
  // 0 and volume 64; the buffer (1024 bytes) filled with 80h.
  void reset(uint8_t* buffer);

  void start_note(int channel, const SbSample& sample, uint8_t note, uint8_t volume);
  // A note that names no sample: the channel goes silent.
  void silence(int channel) { channels_[channel].active = false; }
  void set_period(int channel, uint16_t period) { channels_[channel].step = period_step(period); }
  void set_volume(int channel, uint8_t volume);
  // Command 9: the stored index := parameter x 256, if that is not below
  // the channel's current index.
  void sample_offset(int channel, uint8_t parameter);

  // Mixes 8 output samples. Returns true when that filled the buffer; the
  // write position is then 0 again.
  bool mix_run();

  // Bound: a note above 36 has step 0; so has a period above 880.
  uint16_t note_step(uint8_t note) const {
    return note <= song_module::kMaxNote ? note_steps_[note] : 0;
  }
  uint16_t period_step(uint16_t period) const {
    return period <= kHighestPeriod ? period_steps_[period] : 0;
  }
  int write_position() const { return write_position_; }
  const SbMixerChannel& channel(int index) const { return channels_[index]; }

 private:
  // Adds an active channel's next 8 contributions to `sums` if the run
  // stays above the sample's start and inside the block (every byte read as
  // it is); false, and nothing done, otherwise.
  static bool mix_steady(SbMixerChannel& channel, std::array<unsigned, kSamplesPerRun>& sums);
  // Adds an active channel's next 8 contributions to `sums`, whatever the
  // run meets.
  static void mix_channel(SbMixerChannel& channel, std::array<unsigned, kSamplesPerRun>& sums);

  std::array<uint16_t, song_module::kMaxNote + 1> note_steps_{};
  std::array<uint16_t, kHighestPeriod + 1> period_steps_{};
  std::array<SbMixerChannel, song_module::kChannels> channels_{};
  uint8_t* buffer_ = nullptr;
  int write_position_ = 0;
};

}  // namespace intro

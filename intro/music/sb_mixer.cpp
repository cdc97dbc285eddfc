#include "intro/music/sb_mixer.h"

#include <algorithm>
#include <cstring>

#include "intro/music/sb_volume_table.h"

namespace intro {

namespace sm = song_module;

namespace {
constexpr uint32_t kStepScale = 768;
constexpr uint8_t kSilence = 0x80;
}  // namespace

void SbMixer::build_step_tables(uint16_t step_k) {
  const uint32_t scaled = static_cast<uint32_t>(step_k) * kStepScale;
  note_steps_[0] = 0;
  for (uint8_t note = 1; note <= sm::kMaxNote; ++note) {
    note_steps_[note] = static_cast<uint16_t>(scaled / sm::kPeriods[note]);
  }
  for (uint32_t period = 0; period <= kHighestPeriod; ++period) {
    period_steps_[period] =
        static_cast<uint16_t>(period < kLowestSteppedPeriod ? 0 : scaled / period);
  }
}

void SbMixer::reset(uint8_t* buffer) {
  buffer_ = buffer;
  write_position_ = kFirstWritePosition;
  channels_.fill(SbMixerChannel{});
  for (int channel = 0; channel < sm::kChannels; ++channel) set_volume(channel, sm::kMaxVolume);
  std::memset(buffer_, kSilence, kBufferBytes);
}

void SbMixer::start_note(int channel, const SbSample& sample, uint8_t note, uint8_t volume) {
  SbMixerChannel& c = channels_[channel];
  c.data = sample.data;
  c.readable = sample.readable;
  c.index = sample.last_index;
  c.looped = sample.looped;
  c.loop_restart = sample.loop_restart;
  c.step = note_step(note);
  c.phase = static_cast<uint8_t>(c.step);
  set_volume(channel, volume);
  c.active = true;
}

void SbMixer::set_volume(int channel, uint8_t volume) {
  // Bound: the volume picks a row of the 65-row table.
  SbMixerChannel& c = channels_[channel];
  c.volume = std::min(volume, sm::kMaxVolume);
  c.volume_row = sb_volume_row(c.volume);
}

void SbMixer::sample_offset(int channel, uint8_t parameter) {
  SbMixerChannel& c = channels_[channel];
  const uint16_t index = static_cast<uint16_t>(parameter << 8);
  if (index >= c.index) c.index = index;
}

bool SbMixer::mix_steady(SbMixerChannel& c, std::array<unsigned, kSamplesPerRun>& sums) {
  // Index and phase as one fixed-point position, the index in the high
  // bits: subtracting the step takes the phase's borrow from the index.
  const int32_t position = c.index << 8 | c.phase;
  const int32_t step = c.step;
  const int32_t last = position - kSamplesPerRun * step;
  if (last < 0 || static_cast<uint32_t>(position >> 8) >= c.readable) return false;
  const uint8_t* const data = c.data;
  const uint8_t* const volume_row = c.volume_row;
#pragma GCC unroll 8
  for (int i = 0; i < kSamplesPerRun; ++i) {
    sums[i] += volume_row[data[(position - (i + 1) * step) >> 8]];
  }
  c.index = static_cast<uint16_t>(last >> 8);
  c.phase = static_cast<uint8_t>(last);
  return true;
}

void SbMixer::mix_channel(SbMixerChannel& c, std::array<unsigned, kSamplesPerRun>& sums) {
  int32_t position = c.index << 8 | c.phase;
  const int32_t step = c.step;
  const uint8_t* const data = c.data;
  const uint8_t* const volume_row = c.volume_row;
  const uint32_t readable = c.readable;
  for (size_t i = 0; i < sums.size(); ++i) {
    const int32_t before = position;
    position -= step;
    if (position < 0) {
      if (!c.looped) {
        // Silent from this very sample on; the index stays where it was.
        c.active = false;
        c.index = static_cast<uint16_t>(before >> 8);
        c.phase = static_cast<uint8_t>(position);
        for (; i < sums.size(); ++i) sums[i] += kSilence;
        return;
      }
      // Goes on at the restart index in the same output sample: no gap.
      position = c.loop_restart << 8 | (position & 0xFF);
    }
    const uint32_t index = static_cast<uint32_t>(position) >> 8;
    sums[i] += volume_row[index < readable ? data[index] : kSilence];
  }
  c.index = static_cast<uint16_t>(position >> 8);
  c.phase = static_cast<uint8_t>(position);
}

bool SbMixer::mix_run() {
  // Each channel mixes on its own; their contributions add up per sample. An
  // inactive channel gives 80h to every sample. The steady channels (the
  // common case) add up apart from the others, in registers.
  std::array<unsigned, kSamplesPerRun> steady{};
  std::array<unsigned, kSamplesPerRun> others{};
  unsigned inactive = 0;
#pragma GCC unroll 4
  for (SbMixerChannel& c : channels_) {
    if (!c.active) {
      ++inactive;
    } else if (!mix_steady(c, steady)) {
      mix_channel(c, others);
    }
  }
  const unsigned silence = inactive * kSilence;
  uint8_t* const out = buffer_ + write_position_;
#pragma GCC unroll 8
  for (int i = 0; i < kSamplesPerRun; ++i) {
    // The average of four bytes cannot overflow: row 64 of the table at it.
    out[i] = static_cast<uint8_t>((steady[i] + others[i] + silence) / sm::kChannels);
  }
  write_position_ += kSamplesPerRun;
  if (write_position_ < kBufferBytes) return false;
  write_position_ = 0;
  return true;
}

}  // namespace intro

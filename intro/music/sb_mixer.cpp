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
  channels_[channel].volume = std::min(volume, sm::kMaxVolume);
}

void SbMixer::sample_offset(int channel, uint8_t parameter) {
  SbMixerChannel& c = channels_[channel];
  const uint16_t index = static_cast<uint16_t>(parameter << 8);
  if (index >= c.index) c.index = index;
}

uint8_t SbMixer::contribution(SbMixerChannel& c) const {
  if (!c.active) return kSilence;
  // Phase minus the step's fraction as an 8-bit value; the index minus the
  // whole part and the borrow.
  const uint8_t fraction = static_cast<uint8_t>(c.step);
  const int borrow = c.phase < fraction ? 1 : 0;
  c.phase = static_cast<uint8_t>(c.phase - fraction);
  const int next = static_cast<int>(c.index) - (c.step >> 8) - borrow;
  if (next >= 0) {
    c.index = static_cast<uint16_t>(next);
  } else if (c.looped) {
    // Goes on at the restart index in the same output sample: no gap.
    c.index = c.loop_restart;
  } else {
    c.active = false;
    return kSilence;
  }
  const uint8_t byte = c.index < c.readable ? c.data[c.index] : kSilence;
  return sb_volume_row(c.volume)[byte];
}

bool SbMixer::mix_run() {
  for (int sample = 0; sample < kSamplesPerRun; ++sample) {
    unsigned sum = 0;
    for (SbMixerChannel& c : channels_) sum += contribution(c);
    // The average of four bytes cannot overflow: row 64 of the table at it.
    buffer_[write_position_++] = static_cast<uint8_t>(sum / sm::kChannels);
  }
  if (write_position_ < kBufferBytes) return false;
  write_position_ = 0;
  return true;
}

}  // namespace intro

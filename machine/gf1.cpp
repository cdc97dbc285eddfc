/*
 * Port accesses change voice registers, and sound is rendered only when time is found to have
 * moved on. An access first runs sync, which renders the frames due since the last one with the
 * old register values, so a write is heard from its own moment. sync splits the frames into blocks
 * for render, which mixes the active voices, clamps the sum and queues bytes for the host. For
 * each voice, render_voice cuts a block at the ramp's steps, play_stretch plays between them, and
 * advance_wave and step_ramp handle the bounds. Left and right gains are cached per voice, so
 * update_gains must follow a change of volume or pan.
 */
#include "machine/gf1.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "machine/machine.h"

namespace pc {

namespace {

// Port offsets from the base.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;

// Voice control (00h) and volume control (0Dh) share these bits.
constexpr uint8_t kStopped = 0x01;
// Only register writes set this bit, while kStopped is also set when a wave or ramp ends at its
// bound and when the card is put into reset.
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kLoop = 0x08;
constexpr uint8_t kBidirectional = 0x10;
constexpr uint8_t kDecreasing = 0x40;
// Volume control only: with the wave's loop off, the wave runs on past its end.
constexpr uint8_t kRollover = 0x04;

// Reset register (4Ch).
constexpr uint8_t kRun = 0x01;
constexpr uint8_t kDacEnable = 0x02;
// Mix control: line out disabled.
constexpr uint8_t kLineOutOff = 0x02;

constexpr int kMinActiveVoices = 14;
// 20 address bits and 9 fraction bits.
constexpr int32_t kPositionMask = (1 << 29) - 1;
// Works as a mask because the DRAM size is a power of two.
constexpr uint32_t kDramMask = Gf1::kDramBytes - 1;
constexpr int kVolumeSteps = 4096;
// Sizes the mix buffer in render, so sync must not ask for more frames than this at once.
constexpr int kBlockFrames = 512;

bool runs(uint8_t control) { return (control & (kStopped | kStop)) == 0; }

// 1, 8, 64 or 512 output periods per ramp step, by the rate range.
int ramp_period(uint8_t rate) { return 1 << (3 * (rate >> 6)); }

// Replaces one half of a 20.9 address register pair: the high word holds
// address bits 19-7 in its bits 12-0, the low word address bits 6-0 and the
// 9-bit fraction.
int32_t with_high_word(int32_t position, uint16_t word) {
  // Sample address 12345h is position 2468A00h, written as high word 0246h and low word 8A00h.
  // Dropping the word's top three bits keeps the position within 29 bits and never negative.
  return (position & 0xFFFF) | (static_cast<int32_t>(word & 0x1FFF) << 16);
}
int32_t with_low_word(int32_t position, uint16_t word) { return (position & ~0xFFFF) | word; }

// Q16 gain of each 12-bit volume index: about 0.0235 dB a step, silence at 0.
const std::array<int32_t, kVolumeSteps>& gain_table() {
  static const std::array<int32_t, kVolumeSteps> table = [] {
    std::array<int32_t, kVolumeSteps> gains{};
    for (int i = 1; i < kVolumeSteps; ++i) {
      // Index 4095 gives 65536, and 256 steps lower, at 3839, the gain is about half. The loop
      // starts at 1 so that entry 0 keeps its zero.
      gains[i] = static_cast<int32_t>(std::lround(65536.0 * std::pow(1.002709201, -(4095 - i))));
    }
    return gains;
  }();
  return table;
}

struct PanGains {
  int32_t left = 0;
  int32_t right = 0;
};

// Constant power: 0 full left, 7 centre, 15 full right.
const std::array<PanGains, 16>& pan_table() {
  static const std::array<PanGains, 16> table = [] {
    std::array<PanGains, 16> pans{};
    for (int p = 0; p < 16; ++p) {
      // There are 7 steps left of centre and 8 right of it, so each side has its own divisor to
      // span -1 to 1. Pan 0 gives an angle of 0 (left 65536, right 0), and pan 7 gives a quarter
      // of pi (both 46341).
      const double norm = (p - 7) / (p < 7 ? 7.0 : 8.0);
      const double angle = (norm + 1) * std::numbers::pi / 4;
      pans[p] = {static_cast<int32_t>(std::lround(65536.0 * std::cos(angle))),
                 static_cast<int32_t>(std::lround(65536.0 * std::sin(angle)))};
    }
    return pans;
  }();
  return table;
}

}  // namespace

Gf1::Gf1(Machine& machine, uint16_t base_port)
    : machine_(machine), base_port_(base_port), dram_(kDramBytes, 0) {
  machine_.attach_ports(port(kMixControl), port(kMixControl), this);
  machine_.attach_ports(port(kIrqStatus), port(kIrqStatus), this);
  // This range takes in P+106h as well, which in8 answers with FFh and out8 ignores.
  machine_.attach_ports(port(kVoiceSelect), port(kDramData), this);
  machine_.add_timed(this);
  for (Voice& voice : voices_) update_gains(voice);
}

Gf1::~Gf1() {
  // The machine holds plain pointers to this object in its timed list and port table, so both are
  // cleared here, and the machine must outlive the card.
  machine_.remove_timed(this);
  machine_.detach_ports(port(kMixControl), port(kMixControl));
  machine_.detach_ports(port(kIrqStatus), port(kIrqStatus));
  machine_.detach_ports(port(kVoiceSelect), port(kDramData));
}

uint8_t Gf1::in8(uint16_t port) {
  // Moves positions and ramps on to the present, so that a register read back shows the voice as
  // it is now.
  sync(machine_.now());
  switch (port - base_port_) {
    case kIrqStatus: return 0x00;  // nothing pending: no interrupt is modelled
    case kVoiceSelect: return static_cast<uint8_t>(selected_voice_);
    case kRegisterSelect: return selected_register_;
    case kDataLow: return static_cast<uint8_t>(read_register(selected_register_));
    case kDataHigh: return static_cast<uint8_t>(read_register(selected_register_) >> 8);
    case kDramData: return dram_[dram_address_];
    default: return 0xFF;  // mix control and P+106h are not readable
  }
}

void Gf1::out8(uint16_t port, uint8_t value) {
  // Must come before the write: frames already due belong to the old register values.
  sync(machine_.now());
  switch (port - base_port_) {
    case kMixControl: mix_control_ = value; return;
    case kVoiceSelect: selected_voice_ = value & (kVoices - 1); return;
    case kRegisterSelect: selected_register_ = value; return;
    // Nothing reaches the register until the high byte is written: 34h here and then 12h at P+105h
    // commits 1234h.
    case kDataLow: data_low_latch_ = value; return;
    case kDataHigh:
      write_register(selected_register_, static_cast<uint16_t>(data_low_latch_ | value << 8));
      return;
    // The address does not step on by itself. Registers 43h and 44h keep it within 20 bits, so it
    // needs no range check here.
    case kDramData: dram_[dram_address_] = value; return;
    default: return;
  }
}

uint16_t Gf1::in16(uint16_t port) {
  if (port - base_port_ != kDataLow) return IoDevice::in16(port);
  sync(machine_.now());
  return read_register(selected_register_);
}

void Gf1::out16(uint16_t port, uint16_t value) {
  if (port - base_port_ != kDataLow) {
    IoDevice::out16(port, value);
    return;
  }
  sync(machine_.now());
  // A word write commits at once and leaves the low-byte latch as it was.
  write_register(selected_register_, value);
}

void Gf1::write_register(uint8_t index, uint16_t value) {
  // 8-bit registers take the high byte (the P+105h byte).
  const uint8_t byte = static_cast<uint8_t>(value >> 8);
  if (index < 0x0E) {
    write_voice_register(voices_[selected_voice_], index, value);
    return;
  }
  switch (index) {
    case 0x0E: {
      active_voices_register_ = byte;
      // The low six bits hold the count less one: CDh gives 13 + 1 = 14. The clamp also keeps the
      // count within the voice array.
      const int count = std::clamp((byte & 0x3F) + 1, kMinActiveVoices, kVoices);
      // Restarting for an unchanged count would move the epoch and lose the part of an output
      // period already elapsed.
      if (count == active_voices_) return;
      active_voices_ = count;
      // The port write has already synced, so the frames at the old rate are with the host before
      // the count starts over.
      if (streaming_) start_stream();  // the same stream at the new rate
      return;
    }
    case 0x43: dram_address_ = (dram_address_ & 0xF0000) | value; return;
    case 0x44:
      dram_address_ = (dram_address_ & 0x0FFFF) | static_cast<uint32_t>(byte & 0x0F) << 16;
      return;
    case 0x4C:
      if ((byte & kRun) == 0) {
        // Held in reset: every voice and its ramp stops.
        for (Voice& voice : voices_) {
          // Leaving reset does not clear this bit; a voice stays stopped until its control
          // register is written again.
          voice.control |= kStopped;
          voice.volume_control |= kStopped;
        }
      }
      reset_ = byte;
      // Once streaming, later writes here must not start it again, or the epoch would move.
      if (!streaming_ && (byte & (kRun | kDacEnable)) == (kRun | kDacEnable)) start_stream();
      return;
    default:
      if (index >= 0x40 && index <= 0x4F) stored_globals_[index - 0x40] = byte;
      return;
  }
}

void Gf1::write_voice_register(Voice& voice, uint8_t index, uint16_t value) {
  const uint8_t byte = static_cast<uint8_t>(value >> 8);
  switch (index) {
    case 0x00: voice.control = byte & 0x7F; return;  // bit 7 (IRQ pending) is read only
    case 0x01: voice.frequency = value; return;
    case 0x02: voice.start = with_high_word(voice.start, value); return;
    case 0x03: voice.start = with_low_word(voice.start, value); return;
    case 0x04: voice.end = with_high_word(voice.end, value); return;
    case 0x05: voice.end = with_low_word(voice.end, value); return;
    case 0x06:
      voice.ramp_rate = byte;
      // A new rate starts with a full period: 85h is in range 2, so the next step comes after 64
      // frames.
      voice.ramp_countdown = ramp_period(byte);
      return;
    case 0x07: voice.ramp_start = byte; return;
    case 0x08: voice.ramp_end = byte; return;
    case 0x09:
      // Leaves 0 to 4095, which is always a valid index into the gain table.
      voice.volume = value >> 4;
      update_gains(voice);
      return;
    case 0x0A: voice.position = with_high_word(voice.position, value); return;
    case 0x0B: voice.position = with_low_word(voice.position, value); return;
    case 0x0C:
      voice.pan = byte & 0x0F;
      update_gains(voice);
      return;
    case 0x0D:
      voice.volume_control = byte & 0x7F;
      voice.ramp_countdown = ramp_period(voice.ramp_rate);
      return;
    default: return;
  }
}

uint16_t Gf1::read_register(uint8_t index) const {
  const Voice& voice = voices_[selected_voice_];
  // 8-bit registers answer in the high byte, where a read of P+105h finds them.
  const auto high = [](int byte) { return static_cast<uint16_t>(byte << 8); };
  switch (index) {
    // Voice registers read back at their write index plus 80h, while the global ones from 40h on
    // use the same index for both.
    case 0x80: return high(voice.control);
    case 0x81: return voice.frequency;
    case 0x82: return static_cast<uint16_t>(voice.start >> 16);
    case 0x83: return static_cast<uint16_t>(voice.start);
    case 0x84: return static_cast<uint16_t>(voice.end >> 16);
    case 0x85: return static_cast<uint16_t>(voice.end);
    case 0x86: return high(voice.ramp_rate);
    case 0x87: return high(voice.ramp_start);
    case 0x88: return high(voice.ramp_end);
    case 0x89: return static_cast<uint16_t>(voice.volume << 4);
    case 0x8A: return static_cast<uint16_t>(voice.position >> 16);
    case 0x8B: return static_cast<uint16_t>(voice.position);
    case 0x8C: return high(voice.pan);
    case 0x8D: return high(voice.volume_control);
    case 0x8E: return high(active_voices_register_);
    case 0x8F: return high(0xE0);  // no wave or ramp interrupt pending
    case 0x43: return static_cast<uint16_t>(dram_address_);
    case 0x44: return high(static_cast<int>(dram_address_ >> 16));
    case 0x4C: return high(reset_);
    default:
      if (index >= 0x40 && index <= 0x4F) return high(stored_globals_[index - 0x40]);
      return 0;
  }
}

void Gf1::update_gains(Voice& voice) const {
  // 64 bits wide because full volume times full pan is 65536 x 65536, which overflows 32 bits.
  const int64_t gain = gain_table()[voice.volume];
  const PanGains& pan = pan_table()[voice.pan];
  voice.left_gain = static_cast<int32_t>(gain * pan.left >> 16);
  voice.right_gain = static_cast<int32_t>(gain * pan.right >> 16);
}

void Gf1::start_stream() {
  streaming_ = true;
  // Frames are counted from the epoch, so it and the rendered count must be reset together.
  epoch_ = machine_.now();
  synced_to_ = epoch_;
  rendered_ = 0;
  machine_.host().audio_format({output_rate_hz(), 2, 16});
}

void Gf1::sync(Picos now) {
  // Every port access syncs; most come at a moment already synced.
  if (!streaming_ || now == synced_to_) return;
  synced_to_ = now;
  // Counted from the epoch rather than from the last sync, so that rounding over many short gaps
  // does not add up.
  const int64_t due = picos_to_periods(now - epoch_, active_voices_, kVoiceClockHz);
  if (due <= rendered_) return;
  while (rendered_ < due) {
    const int count = static_cast<int>(std::min<int64_t>(due - rendered_, kBlockFrames));
    render(count);
    rendered_ += count;
  }
  // All blocks of this sync go to the host in one call.
  machine_.host().audio_samples(output_);
  output_.clear();
}

void Gf1::render(int count) {
  // Starts at zero, so a card held in reset still yields its frames, as silence.
  std::array<int32_t, 2 * kBlockFrames> mix{};
  // Held in reset nothing runs; without the DAC or the line out the voices
  // run unheard.
  if ((reset_ & kRun) != 0) {
    const bool audible = (reset_ & kDacEnable) != 0 && (mix_control_ & kLineOutOff) == 0;
    for (int v = 0; v < active_voices_; ++v) render_voice(voices_[v], mix.data(), count, audible);
  }
  const size_t first = output_.size();
  output_.resize(first + 4 * static_cast<size_t>(count));
  uint8_t* out = &output_[first];
  for (int i = 0; i < 2 * count; ++i) {
    // Voices are summed in 32 bits and limited only here, so a loud mix saturates instead of
    // wrapping round.
    const int32_t sample = std::clamp<int32_t>(mix[i], -32768, 32767);
    out[2 * i] = static_cast<uint8_t>(sample);
    out[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
}

void Gf1::render_voice(Voice& voice, int32_t* mix, int count, bool audible) {
  bool wave_runs = runs(voice.control);
  bool ramp_runs = runs(voice.volume_control);
  int done = 0;
  while (done < count && (wave_runs || ramp_runs)) {
    // Up to the ramp's next step the gains stay as they are.
    const int stretch = ramp_runs ? std::min(count - done, voice.ramp_countdown) : count - done;
    wave_runs = play_stretch(voice, mix + 2 * done, stretch, audible, wave_runs, ramp_runs);
    done += stretch;
    if (ramp_runs) {
      voice.ramp_countdown -= stretch;
      if (voice.ramp_countdown == 0) {
        ramp_runs = step_ramp(voice);
        update_gains(voice);
      }
    }
  }
}

// Adds `count` frames of one voice to `mix` at constant gains, stores the new position and returns
// whether the wave still runs.
bool Gf1::play_stretch(Voice& voice, int32_t* mix, int count, bool audible, bool wave_runs,
                       bool ramp_runs) const {
  // The hot loop: position and gains in locals, the wave's boundary handled
  // only when a step would reach it.
  const int64_t left = voice.left_gain;
  const int64_t right = voice.right_gain;
  const int32_t step = voice.frequency >> 1;
  const int32_t start = voice.start;
  const int32_t end = voice.end;
  bool decreasing = (voice.control & kDecreasing) != 0;
  int32_t position = voice.position;
  const auto mix_sample = [&](int i) {
    if (!audible) return;
    const int64_t sample = sample_at(position);
    mix[2 * i] += static_cast<int32_t>(sample * left >> 16);
    mix[2 * i + 1] += static_cast<int32_t>(sample * right >> 16);
  };
  int i = 0;
  while (i < count) {
    if (!wave_runs) {
      // The position holds; with the ramp running its sample sounds on.
      if (!ramp_runs) break;  // silent from here
      for (; i < count; ++i) mix_sample(i);
      break;
    }
    // The samples whose step stays short of the boundary, then the one whose
    // step reaches it.
    const int32_t room = decreasing ? position - start - 1 : end - position - 1;
    // From position 1000 with end 2000 and step 300, room is 999 and 3 steps are free, reaching
    // 1900; the next would cross. A step of 0 never gets there and must not be divided by.
    // Negative room means the position is already at or past the bound.
    const int64_t free_steps = room < 0 ? 0 : step == 0 ? count : room / step;
    const int run_end = static_cast<int>(std::min<int64_t>(count, i + free_steps));
    const int32_t signed_step = decreasing ? -step : step;
    for (; i < run_end; ++i) {
      mix_sample(i);
      position += signed_step;
    }
    if (i == count) break;
    // The sample at the present position sounds before the step that crosses the bound.
    mix_sample(i++);
    // advance_wave works on the voice itself, so the local position is stored first, then position
    // and direction are read back, as a bidirectional loop may have turned.
    voice.position = position;
    wave_runs = advance_wave(voice);
    position = voice.position;
    decreasing = (voice.control & kDecreasing) != 0;
  }
  voice.position = position;
  return wave_runs;
}

int32_t Gf1::sample_at(int32_t position) const {
  // Linear interpolation toward the next byte, on the 16-bit scale.
  const uint32_t address = static_cast<uint32_t>(position) >> 9;
  const int32_t fraction = position & 511;
  const int32_t here = static_cast<int8_t>(dram_[address & kDramMask]);
  // The neighbour is the next DRAM byte even at a loop's end, and wraps to address 0 after the
  // last one.
  const int32_t next = static_cast<int8_t>(dram_[(address + 1) & kDramMask]);
  // The fraction is in 1/512 and the scale is 256, hence the shift by one: from 10 to 20 at
  // fraction 256 gives 2560 + 1280 = 3840, which is 15 x 256.
  return here * 256 + ((next - here) * fraction >> 1);
}

bool Gf1::advance_wave(Voice& voice) const {
  // The frequency control counts 1/1024 samples with bit 0 unused; positions
  // count 1/512.
  const int32_t step = voice.frequency >> 1;
  const bool loop = (voice.control & kLoop) != 0;
  const bool bidirectional = (voice.control & kBidirectional) != 0;
  if ((voice.control & kDecreasing) != 0) {
    voice.position -= step;
    if (voice.position > voice.start) return true;
    const int32_t overshoot = voice.start - voice.position;
    if (loop && bidirectional) {
      voice.control ^= kDecreasing;
      voice.position = voice.start + overshoot;
    } else if (loop) {
      voice.position = voice.end - overshoot;
    } else if ((voice.volume_control & kRollover) == 0) {
      voice.position = voice.start;
      // Recorded in the register, so the program can read it back and the next block finds the
      // wave stopped.
      voice.control |= kStopped;
      return false;
    }
  } else {
    voice.position += step;
    if (voice.position < voice.end) return true;
    const int32_t overshoot = voice.position - voice.end;
    if (loop && bidirectional) {
      voice.control ^= kDecreasing;
      // With start 1000 and end 2000, a step from 1900 to 2200 overshoots by 200: a bidirectional
      // loop turns back to 1800, a plain one goes on at 1200.
      voice.position = voice.end - overshoot;
    } else if (loop) {
      voice.position = voice.start + overshoot;
    } else if ((voice.volume_control & kRollover) == 0) {
      voice.position = voice.end;
      voice.control |= kStopped;
      return false;
    }
  }
  // Whatever the registers hold, the position stays a 20.9 card address.
  voice.position &= kPositionMask;
  return true;
}

bool Gf1::step_ramp(Voice& voice) const {
  // Reloaded even if the ramp stops below; render_voice relies on it never staying at 0.
  voice.ramp_countdown = ramp_period(voice.ramp_rate);
  const int increment = voice.ramp_rate & 0x3F;
  // The 8-bit bounds are scaled to the 12-bit index, so the highest, FFh, is 4080 and not 4095.
  const int low = voice.ramp_start << 4;
  const int high = voice.ramp_end << 4;
  const bool decreasing = (voice.volume_control & kDecreasing) != 0;
  int bound = 0;
  int other = 0;
  if (decreasing) {
    // This may fall below zero for a moment, but such a value is at or under the low bound and is
    // replaced before the gain table is read.
    voice.volume -= increment;
    if (voice.volume > low) return true;
    bound = low;
    other = high;
  } else {
    voice.volume += increment;
    if (voice.volume < high) return true;
    bound = high;
    other = low;
  }
  // Both bounds are 12-bit indexes, so the volume stays one too.
  if ((voice.volume_control & kLoop) == 0) {
    // The ramp lands exactly on its bound: from 4070 with increment 20 and bound 4080, the volume
    // becomes 4080, not 4090.
    voice.volume = bound;
    voice.volume_control |= kStopped;
    return false;
  }
  if ((voice.volume_control & kBidirectional) != 0) {
    voice.volume_control ^= kDecreasing;
    voice.volume = bound;
  } else {
    // A one-way loop jumps to the opposite bound; unlike the wave, the ramp drops its overshoot.
    voice.volume = other;
  }
  return true;
}

}  // namespace pc

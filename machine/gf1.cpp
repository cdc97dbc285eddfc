#include "machine/gf1.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// The registers that register select (P+103h) names. Voice registers act on
// the selected voice; a read names a voice register with bit 7 set.
enum class Register : uint8_t {
  kVoiceControl = 0x00,  // stopped, stop, 16-bit, loop, bidirectional, IRQ, direction
  kFrequency = 0x01,     // the step per output sample in 1/1024 samples
  kStartHigh = 0x02,     // loop start, a 20.9 address: bits 19-7
  kStartLow = 0x03,      // bits 6-0 and the fraction
  kEndHigh = 0x04,       // loop end
  kEndLow = 0x05,
  kRampRate = 0x06,      // bits 5-0 increment, 7-6 how many periods per step
  kRampStart = 0x07,     // the top 8 bits of the ramp's lower 12-bit volume
  kRampEnd = 0x08,       // and of its upper one
  kVolume = 0x09,        // the current 12-bit volume index in bits 15-4
  kPositionHigh = 0x0A,  // the current address
  kPositionLow = 0x0B,
  kPan = 0x0C,              // 0 full left, 7 centre, 15 full right
  kVolumeControl = 0x0D,    // the ramp's stopped, stop, rollover, loop, direction
  kActiveVoices = 0x0E,     // the voices mixed, less one, in bits 5-0
  kIrqSource = 0x0F,        // read only (8Fh): the voice whose IRQ is pending
  kFirstGlobal = 0x40,      // 40h-4Fh: DMA, timers, sampling, DRAM address, reset
  kDramAddressLow = 0x43,   // DRAM peek and poke address, bits 15-0
  kDramAddressHigh = 0x44,  // bits 19-16 in the high byte's low nibble
  kReset = 0x4C,            // bit 0 run, bit 1 DAC enable, bit 2 IRQ enable
  kLastGlobal = 0x4F,
};
// A read of voice register r selects r | 80h.
constexpr uint8_t kVoiceRead = 0x80;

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

// Four 32-bit lanes: vector registers where the target has them.
using Lanes = int32_t __attribute__((vector_size(16)));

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

// Gf1::sample_at for four positions `step` apart: each byte pair one 16-bit
// read where no pair wraps at the top of the memory, the arithmetic in lanes.
Lanes samples_at(const uint8_t* dram, int32_t position, int32_t step) {
  const auto byte_at = [dram](uint32_t address) {
    return static_cast<int32_t>(static_cast<int8_t>(dram[address & kDramMask]));
  };
  const Lanes positions = position + Lanes{0, step, 2 * step, 3 * step};
  const uint32_t a0 = static_cast<uint32_t>(position) >> 9;
  const uint32_t a1 = static_cast<uint32_t>(position + step) >> 9;
  const uint32_t a2 = static_cast<uint32_t>(position + 2 * step) >> 9;
  const uint32_t a3 = static_cast<uint32_t>(position + 3 * step) >> 9;
  Lanes here;
  Lanes next;
  if (std::max(a0, a3) < kDramMask) {
    // No byte pair wraps at the top of the memory: each pair is one 16-bit
    // read.
    const auto pair_at = [dram](uint32_t address) {
      uint16_t pair;
      std::memcpy(&pair, dram + address, sizeof pair);
      return static_cast<int32_t>(pair);
    };
    const Lanes pairs = {pair_at(a0), pair_at(a1), pair_at(a2), pair_at(a3)};
    const Lanes low = pairs & 0xFF;
    const Lanes high = pairs >> 8;
    // A byte b as a signed value: (b ^ 80h) - 80h.
    const bool little = std::endian::native == std::endian::little;
    here = ((little ? low : high) ^ 0x80) - 0x80;
    next = ((little ? high : low) ^ 0x80) - 0x80;
  } else {
    here = Lanes{byte_at(a0), byte_at(a1), byte_at(a2), byte_at(a3)};
    next = Lanes{byte_at(a0 + 1), byte_at(a1 + 1), byte_at(a2 + 1), byte_at(a3 + 1)};
  }
  return here * 256 + ((next - here) * (positions & 511) >> 1);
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
  const auto name = static_cast<Register>(index);
  if (name < Register::kActiveVoices) {
    write_voice_register(voices_[selected_voice_], index, value);
    return;
  }
  switch (name) {
    case Register::kActiveVoices: {
      active_voices_register_ = byte;
      const int count = std::clamp((byte & 0x3F) + 1, kMinActiveVoices, kVoices);
      if (count == active_voices_) return;
      active_voices_ = count;
      if (streaming_) start_stream();  // the same stream at the new rate
      return;
    }
    case Register::kDramAddressLow: dram_address_ = (dram_address_ & 0xF0000) | value; return;
    case Register::kDramAddressHigh:
      dram_address_ = (dram_address_ & 0x0FFFF) | static_cast<uint32_t>(byte & 0x0F) << 16;
      return;
    case Register::kReset:
      if ((byte & kRun) == 0) {
        // Held in reset: every voice and its ramp stops.
        for (Voice& voice : voices_) {
          voice.control |= kStopped;
          voice.volume_control |= kStopped;
        }
      }
      reset_ = byte;
      if (!streaming_ && (byte & (kRun | kDacEnable)) == (kRun | kDacEnable)) start_stream();
      return;
    default:
      if (name >= Register::kFirstGlobal && name <= Register::kLastGlobal) {
        stored_globals_[index - number_of(Register::kFirstGlobal)] = byte;
      }
      return;
  }
}

void Gf1::write_voice_register(Voice& voice, uint8_t index, uint16_t value) {
  const uint8_t byte = static_cast<uint8_t>(value >> 8);
  switch (static_cast<Register>(index)) {
    case Register::kVoiceControl:
      voice.control = byte & 0x7F;  // bit 7 (IRQ pending) is read only
      return;
    case Register::kFrequency: voice.frequency = value; return;
    case Register::kStartHigh: voice.start = with_high_word(voice.start, value); return;
    case Register::kStartLow: voice.start = with_low_word(voice.start, value); return;
    case Register::kEndHigh: voice.end = with_high_word(voice.end, value); return;
    case Register::kEndLow: voice.end = with_low_word(voice.end, value); return;
    case Register::kRampRate:
      voice.ramp_rate = byte;
      voice.ramp_countdown = ramp_period(byte);
      return;
    case Register::kRampStart: voice.ramp_start = byte; return;
    case Register::kRampEnd: voice.ramp_end = byte; return;
    case Register::kVolume:
      voice.volume = value >> 4;
      update_gains(voice);
      return;
    case Register::kPositionHigh: voice.position = with_high_word(voice.position, value); return;
    case Register::kPositionLow: voice.position = with_low_word(voice.position, value); return;
    case Register::kPan:
      voice.pan = byte & 0x0F;
      update_gains(voice);
      return;
    case Register::kVolumeControl:
      voice.volume_control = byte & 0x7F;
      voice.ramp_countdown = ramp_period(voice.ramp_rate);
      return;
    default: return;
  }
}

uint16_t Gf1::read_register(uint8_t index) const {
  const auto high = [](int byte) { return static_cast<uint16_t>(byte << 8); };
  const auto name = static_cast<Register>(index);
  if ((index & kVoiceRead) == 0) {
    // Without bit 7 only the global registers read back.
    switch (name) {
      case Register::kDramAddressLow: return static_cast<uint16_t>(dram_address_);
      case Register::kDramAddressHigh: return high(static_cast<int>(dram_address_ >> 16));
      case Register::kReset: return high(reset_);
      default:
        if (name >= Register::kFirstGlobal && name <= Register::kLastGlobal) {
          return high(stored_globals_[index - number_of(Register::kFirstGlobal)]);
        }
        return 0;
    }
  }
  const Voice& voice = voices_[selected_voice_];
  switch (static_cast<Register>(index & ~kVoiceRead)) {
    case Register::kVoiceControl: return high(voice.control);
    case Register::kFrequency: return voice.frequency;
    case Register::kStartHigh: return static_cast<uint16_t>(voice.start >> 16);
    case Register::kStartLow: return static_cast<uint16_t>(voice.start);
    case Register::kEndHigh: return static_cast<uint16_t>(voice.end >> 16);
    case Register::kEndLow: return static_cast<uint16_t>(voice.end);
    case Register::kRampRate: return high(voice.ramp_rate);
    case Register::kRampStart: return high(voice.ramp_start);
    case Register::kRampEnd: return high(voice.ramp_end);
    case Register::kVolume: return static_cast<uint16_t>(voice.volume << 4);
    case Register::kPositionHigh: return static_cast<uint16_t>(voice.position >> 16);
    case Register::kPositionLow: return static_cast<uint16_t>(voice.position);
    case Register::kPan: return high(voice.pan);
    case Register::kVolumeControl: return high(voice.volume_control);
    case Register::kActiveVoices: return high(active_voices_register_);
    case Register::kIrqSource: return high(0xE0);  // no wave or ramp interrupt pending
    default: return 0;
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
  // Only the frames of this block start at zero.
  std::array<int32_t, kBlockFrames> left;
  std::array<int32_t, kBlockFrames> right;
  std::fill_n(left.begin(), count, 0);
  std::fill_n(right.begin(), count, 0);
  // Held in reset nothing runs; without the DAC or the line out the voices
  // run unheard.
  if ((reset_ & kRun) != 0) {
    const bool audible = (reset_ & kDacEnable) != 0 && (mix_control_ & kLineOutOff) == 0;
    const Mix mix{left.data(), right.data()};
    for (int v = 0; v < active_voices_; ++v) render_voice(voices_[v], mix, count, audible);
  }
  // 16-bit little-endian frames, left then right, clamped.
  const size_t first = output_.size();
  output_.resize(first + 4 * static_cast<size_t>(count));
  uint8_t* out = &output_[first];
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four frames at a time: each is the two 16-bit samples in one word.
    const Lanes lowest = Lanes{} - 32768;
    const Lanes highest = Lanes{} + 32767;
    const auto clamp = [&](Lanes value) {
      const Lanes below = value < lowest;
      const Lanes above = value > highest;
      return (value & ~below & ~above) | (lowest & below) | (highest & above);
    };
    for (; i + 4 <= count; i += 4, out += 16) {
      Lanes l;
      Lanes r;
      std::memcpy(&l, &left[i], sizeof l);
      std::memcpy(&r, &right[i], sizeof r);
      const Lanes frames = (clamp(l) & 0xFFFF) | (clamp(r) << 16);
      std::memcpy(out, &frames, sizeof frames);
    }
  }
  for (; i < count; ++i, out += 4) {
    const int32_t l = std::clamp<int32_t>(left[i], -32768, 32767);
    const int32_t r = std::clamp<int32_t>(right[i], -32768, 32767);
    out[0] = static_cast<uint8_t>(l);
    out[1] = static_cast<uint8_t>(l >> 8);
    out[2] = static_cast<uint8_t>(r);
    out[3] = static_cast<uint8_t>(r >> 8);
  }
}

void Gf1::render_voice(Voice& voice, const Mix& mix, int count, bool audible) {
  bool wave_runs = runs(voice.control);
  bool ramp_runs = runs(voice.volume_control);
  int done = 0;
  while (done < count && (wave_runs || ramp_runs)) {
    // Up to the ramp's next step the gains stay as they are.
    const int stretch = ramp_runs ? std::min(count - done, voice.ramp_countdown) : count - done;
    wave_runs = play_stretch(voice, mix.at(done), stretch, audible, wave_runs, ramp_runs);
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

bool Gf1::play_stretch(Voice& voice, const Mix& mix, int count, bool audible, bool wave_runs,
                       bool ramp_runs) const {
  // The wave's boundary is handled only when a step would reach it; the
  // samples short of it are one run.
  const int32_t step = voice.frequency >> 1;
  const int32_t start = voice.start;
  const int32_t end = voice.end;
  bool decreasing = (voice.control & kDecreasing) != 0;
  int32_t position = voice.position;
  const auto play = [&](int first, int samples, int32_t signed_step) {
    if (audible) mix_samples(voice, position, signed_step, mix.at(first), samples);
  };
  int i = 0;
  while (i < count) {
    if (!wave_runs) {
      // The position holds; with the ramp running its sample sounds on.
      if (ramp_runs) play(i, count - i, 0);
      break;  // silent from here without it
    }
    // The samples whose step stays short of the boundary, then the one whose
    // step reaches it.
    const int32_t room = decreasing ? position - start - 1 : end - position - 1;
    const int64_t free_steps = room < 0 ? 0 : step == 0 ? count : room / step;
    const int run = static_cast<int>(std::min<int64_t>(count - i, free_steps));
    const int32_t signed_step = decreasing ? -step : step;
    play(i, run, signed_step);
    position += run * signed_step;
    i += run;
    if (i == count) break;
    play(i++, 1, 0);
    voice.position = position;
    wave_runs = advance_wave(voice);
    position = voice.position;
    decreasing = (voice.control & kDecreasing) != 0;
  }
  voice.position = position;
  return wave_runs;
}

void Gf1::mix_samples(const Voice& voice, int32_t position, int32_t step, const Mix& mix,
                      int count) const {
  const int32_t left_gain = voice.left_gain;
  const int32_t right_gain = voice.right_gain;
  // A sample (at most 32,512 in size) times a gain (at most 65,536) fits in
  // 32 bits, so the lanes multiply without widening.
  int i = 0;
  for (; i + 4 <= count; i += 4, position += 4 * step) {
    const Lanes sample = samples_at(dram_.data(), position, step);
    Lanes left;
    Lanes right;
    std::memcpy(&left, mix.left + i, sizeof left);
    std::memcpy(&right, mix.right + i, sizeof right);
    left += sample * left_gain >> 16;
    right += sample * right_gain >> 16;
    std::memcpy(mix.left + i, &left, sizeof left);
    std::memcpy(mix.right + i, &right, sizeof right);
  }
  for (; i < count; ++i, position += step) {
    const int64_t sample = sample_at(position);
    mix.left[i] += static_cast<int32_t>(sample * left_gain >> 16);
    mix.right[i] += static_cast<int32_t>(sample * right_gain >> 16);
  }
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

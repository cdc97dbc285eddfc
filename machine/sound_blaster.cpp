#include "machine/sound_blaster.h"

#include <algorithm>
#include <span>

#include "machine/machine.h"

namespace pc {

namespace {

// Port offsets from the base.
constexpr uint16_t kMixerIndex = 0x4;
constexpr uint16_t kMixerData = 0x5;
constexpr uint16_t kReset = 0x6;
constexpr uint16_t kReadData = 0xA;
constexpr uint16_t kWrite = 0xC;
constexpr uint16_t kReadStatus = 0xE;
constexpr uint16_t kLastPort = 0xF;

constexpr uint8_t kResetAnswer = 0xAA;
constexpr uint8_t kWriteReady = 0x7F;
// Read status: bit 7 set while the read buffer holds data.
constexpr uint8_t kStatusData = 0xFF;
constexpr uint8_t kStatusNoData = 0x7F;
// E1h answers with version 2.01.
constexpr uint8_t kVersionMajor = 2;
constexpr uint8_t kVersionMinor = 1;

constexpr uint8_t kMasterVolume = 0x22;
constexpr uint8_t kVoiceVolume = 0x04;
constexpr uint8_t kMixerReset = 0x00;
// Volumes after a mixer reset (and at power-on): taken as full volume, the
// card's own reset values being unconfirmed.
constexpr uint8_t kMixerResetVolume = 0xFF;

// The DSP commands this model carries out; the others are taken and ignored.
enum class Command : uint8_t {
  kSingleCycleOutput = 0x14,  // 8-bit DMA output of length + 1 bytes (length low, high)
  kSetTimeConstant = 0x40,    // the sample rate: 1,000,000 / (256 - TC) Hz
  kHaltDma = 0xD0,            // pauses the 8-bit transfer
  kSpeakerOn = 0xD1,
  kSpeakerOff = 0xD3,  // DMA and its IRQ go on, the output is silent
  kContinueDma = 0xD4,
  kVersion = 0xE1,  // two bytes to read: major, minor
};

// Arguments each command takes before it acts.
int arguments_of(Command command) {
  switch (command) {
    case Command::kSetTimeConstant: return 1;    // the time constant
    case Command::kSingleCycleOutput: return 2;  // length - 1, low then high
    default: return 0;
  }
}

// A stereo volume register as a level 0 to 30: left nibble plus right
// nibble, since the card's one output is mono.
int level_of(uint8_t volume_register) { return (volume_register >> 4) + (volume_register & 0x0F); }

}  // namespace

SoundBlaster::SoundBlaster(Machine& machine, uint16_t base_port, int irq, int dma_channel)
    : machine_(machine), base_(base_port), irq_(irq), dma_channel_(dma_channel) {
  reset_mixer();
  machine_.attach_ports(static_cast<uint16_t>(base_ + kMixerIndex),
                        static_cast<uint16_t>(base_ + kLastPort), this);
  machine_.add_timed(this);
}

SoundBlaster::~SoundBlaster() {
  machine_.detach_ports(static_cast<uint16_t>(base_ + kMixerIndex),
                        static_cast<uint16_t>(base_ + kLastPort));
  machine_.remove_timed(this);
}

int SoundBlaster::rate_hz(uint8_t time_constant) {
  const int divisor = 256 - time_constant;
  return (1'000'000 + divisor / 2) / divisor;
}

uint8_t SoundBlaster::in8(uint16_t port) {
  switch (port - base_) {
    case kMixerIndex: return mixer_index_;
    case kMixerData: return mixer_[mixer_index_];
    case kReadData:
      if (!in_reset_ && !read_buffer_.empty()) {
        last_read_ = read_buffer_.front();
        read_buffer_.pop_front();
      }
      return last_read_;
    case kWrite: return kWriteReady;
    case kReadStatus: return read_buffer_.empty() ? kStatusNoData : kStatusData;
    default: return 0xFF;
  }
}

void SoundBlaster::out8(uint16_t port, uint8_t value) {
  // Everything before this moment plays with the registers as they were.
  sync(machine_.now());
  switch (port - base_) {
    case kMixerIndex: mixer_index_ = value; return;
    case kMixerData:
      if (mixer_index_ == kMixerReset) {
        reset_mixer();
      } else {
        mixer_[mixer_index_] = value;
        update_output_scale();
      }
      return;
    case kReset:
      if (value & 1) {
        in_reset_ = true;
        reset_dsp();
      } else if (in_reset_) {
        in_reset_ = false;
        read_buffer_.push_back(kResetAnswer);
      }
      return;
    case kWrite:
      if (!in_reset_) command_byte(value);
      return;
    default: return;
  }
}

void SoundBlaster::reset_dsp() {
  read_buffer_.clear();
  arguments_.clear();
  arguments_wanted_ = 0;
  speaker_on_ = false;
  transfer_left_ = 0;
  transfer_paused_ = false;
  interrupt_due_ = kNever;
  dac_ = 0x80;
}

void SoundBlaster::reset_mixer() {
  mixer_.fill(0);
  mixer_[kMasterVolume] = kMixerResetVolume;
  mixer_[kVoiceVolume] = kMixerResetVolume;
  update_output_scale();
}

void SoundBlaster::update_output_scale() {
  // Both volumes apply to the DAC's level around 80h: full volume (FFh) in
  // both leaves every byte as it is.
  const int gain = level_of(mixer_[kMasterVolume]) * level_of(mixer_[kVoiceVolume]);
  for (int byte = 0; byte < 256; ++byte) {
    output_scale_[byte] = static_cast<uint8_t>((byte - 128) * gain / (30 * 30) + 128);
  }
}

void SoundBlaster::command_byte(uint8_t value) {
  if (arguments_wanted_ == 0) {
    command_ = value;
    arguments_.clear();
    arguments_wanted_ = arguments_of(static_cast<Command>(value));
  } else {
    arguments_.push_back(value);
    --arguments_wanted_;
  }
  if (arguments_wanted_ > 0) return;
  switch (static_cast<Command>(command_)) {
    case Command::kSetTimeConstant: set_time_constant(arguments_[0]); break;
    case Command::kSingleCycleOutput:
      // Starting a transfer drops an interrupt not yet raised.
      transfer_left_ = static_cast<uint32_t>(arguments_[0] | arguments_[1] << 8) + 1;
      transfer_paused_ = false;
      interrupt_due_ = kNever;
      break;
    case Command::kHaltDma: transfer_paused_ = true; break;
    case Command::kContinueDma: transfer_paused_ = false; break;
    case Command::kSpeakerOn: speaker_on_ = true; break;
    case Command::kSpeakerOff: speaker_on_ = false; break;
    case Command::kVersion:
      read_buffer_.push_back(kVersionMajor);
      read_buffer_.push_back(kVersionMinor);
      break;
    default: break;  // other commands are not wired
  }
}

void SoundBlaster::set_time_constant(uint8_t value) {
  // The sample clock starts again from this moment at the new rate; a
  // transfer started before any rate was set waits for it.
  if (!clock_running_ || value != time_constant_) {
    machine_.host().audio_format({rate_hz(value), 1, 8});
  }
  time_constant_ = value;
  clock_running_ = true;
  clock_epoch_ = machine_.now();
  ticks_done_ = 0;
  next_tick_ = sample_time(1);
}

Picos SoundBlaster::tick_picos() const { return (256 - time_constant_) * kPicosPerMicrosecond; }

Picos SoundBlaster::sample_time(int64_t tick) const { return clock_epoch_ + tick * tick_picos(); }

bool SoundBlaster::taking_bytes() const {
  return transfer_left_ > 0 && !transfer_paused_ && clock_running_;
}

Picos SoundBlaster::next_event() const {
  if (interrupt_due_ != kNever) return interrupt_due_;
  if (!taking_bytes()) return kNever;
  // The block ends only if the DMA channel gives every byte the DSP wants.
  const Dma& dma = machine_.dma();
  if (dma.masked(dma_channel_) || dma.remaining(dma_channel_) < transfer_left_) return kNever;
  return sample_time(ticks_done_ + transfer_left_);
}

void SoundBlaster::fire(Picos now) {
  sync(now);
  if (interrupt_due_ > now) return;
  interrupt_due_ = kNever;
  ++interrupts_raised_;
  // The machine delivers the request once every device due now has fired.
  machine_.pic().request(irq_);
}

void SoundBlaster::sync(Picos now) {
  if (!clock_running_ || now < next_tick_) return;
  // The ticks due, counted by stepping: a handful between two events.
  const Picos period = tick_picos();
  size_t ticks = 0;
  for (; next_tick_ <= now; next_tick_ += period) ++ticks;
  std::array<uint8_t, 512> chunk;
  while (ticks > 0) {
    const size_t count = std::min(ticks, chunk.size());
    const std::span<uint8_t> played(chunk.data(), count);
    play(played);
    machine_.host().audio_samples(played);
    ticks -= count;
  }
}

void SoundBlaster::play(std::span<uint8_t> played) {
  // The bytes the DMA channel gives, then the DAC's last level for the
  // ticks without one.
  size_t taken = 0;
  if (taking_bytes()) {
    taken = machine_.dma().take_bytes(
        dma_channel_, played.first(std::min<size_t>(played.size(), transfer_left_)));
    if (taken > 0) {
      dac_ = played[taken - 1];
      transfer_left_ -= static_cast<uint32_t>(taken);
      if (transfer_left_ == 0) {
        interrupt_due_ = sample_time(ticks_done_ + static_cast<int64_t>(taken));
        ++blocks_completed_;
      }
    }
  }
  ticks_done_ += static_cast<int64_t>(played.size());
  if (!speaker_on_) {
    std::fill(played.begin(), played.end(), uint8_t{0x80});
    return;
  }
  for (size_t i = 0; i < taken; ++i) played[i] = output_scale_[played[i]];
  std::fill(played.begin() + static_cast<std::ptrdiff_t>(taken), played.end(), output_scale_[dac_]);
}

}  // namespace pc

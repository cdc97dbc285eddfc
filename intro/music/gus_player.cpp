#include "intro/music/gus_player.h"

#include <algorithm>

#include "intro/music/timer_channel.h"
#include "intro/show/program_constants.h"
#include "machine/pc_constants.h"

namespace intro {

namespace sm = song_module;

namespace {

constexpr char kNoMemory[] = "Ei muistia!$";

constexpr uint16_t kStagingParagraphs = 4096;  // 64 KB
// Patterns are read in pieces that a DOS read count holds.
constexpr uint32_t kPatternReadPiece = 32768;

// Port offsets from gus_port.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kData16 = 0x104;
constexpr uint16_t kData8 = 0x105;
constexpr uint16_t kDramData = 0x107;

// GF1 registers.
constexpr uint8_t kVoiceControl = 0x00;
constexpr uint8_t kFrequencyControl = 0x01;
constexpr uint8_t kStartHigh = 0x02;
constexpr uint8_t kEndHigh = 0x04;
constexpr uint8_t kRampRate = 0x06;
constexpr uint8_t kRampStart = 0x07;
constexpr uint8_t kRampEnd = 0x08;
constexpr uint8_t kCurrentVolume = 0x09;
constexpr uint8_t kCurrentHigh = 0x0A;
constexpr uint8_t kPan = 0x0C;
constexpr uint8_t kVolumeControl = 0x0D;
constexpr uint8_t kActiveVoices = 0x0E;
constexpr uint8_t kDramDmaControl = 0x41;
constexpr uint8_t kDramAddressLow = 0x43;
constexpr uint8_t kDramAddressHigh = 0x44;
constexpr uint8_t kTimerControl = 0x45;
constexpr uint8_t kSamplingControl = 0x49;
constexpr uint8_t kReset = 0x4C;
constexpr uint8_t kIrqSource = 0x8F;

constexpr uint8_t kStopVoice = 0x02;
constexpr uint8_t kStopVoiceAndRamp = 0x03;
constexpr uint8_t kPlayOnce = 0x00;
constexpr uint8_t kPlayLooping = 0x08;
constexpr int kActiveVoiceCount = 20;
constexpr uint8_t kCentre = 7;
constexpr uint16_t kQuietVolume = 0x4E20;

// Timer channel 0 at 1,193,182 / 23,864 = 49.9992 Hz; FFFFh for the BIOS.
constexpr uint16_t kTickDivisor = 0x5D38;
constexpr uint16_t kBiosDivisor = 0xFFFF;

// The stored index counts down as a signed 16-bit value, so a sample holds
// at most 32,768 bytes.
constexpr uint16_t kLargestUploadIndex = 0x7FFF;

// GF1 volume for channel volume 0 to 64; 63 and 64 are the same.
constexpr std::array<uint16_t, sm::kMaxVolume + 1> kVolumes = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0, 0xB700, 0xB930, 0xBB50,
    0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300, 0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0,
    0xC9E0, 0xCAF0, 0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150, 0xD1A0,
    0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0, 0xD550, 0xD5C0, 0xD630, 0xD6A0,
    0xD720, 0xD790, 0xD810, 0xD890, 0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0,
    0xDBF0, 0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80, 0xDF80};

}  // namespace

void GusPlayer::gus_start() {
  pc::Dos& dos = machine_.dos();
  const pc::DosResult staging = dos.allocate(kStagingParagraphs);
  if (!staging.ok()) {
    dos.print_string(kNoMemory);
    failure_exit_.fail();
  }
  staging_segment_ = static_cast<uint16_t>(staging.value);
  build_frequency_table();
  reset_card();
  for (int voice = 8; voice >= 0; --voice) {
    select_voice(voice);
    write8(kPan, kCentre);
  }
  load_song();
  for (int voice = 3; voice >= 0; --voice) {
    select_voice(voice);
    write16(kCurrentVolume, 0);
  }
  // Row 0 of position 0, tick countdown 1, the first order entry's pattern.
  sequencer_.start();
  install_timer();
  // Row 0 plays now, not one timer period later.
  machine_.software_interrupt(pc::kTimerVector);
}

void GusPlayer::gus_stop() {
  if (saved_timer_) {
    machine_.dos().set_vector(pc::kTimerVector, *saved_timer_);
    saved_timer_.reset();
    program_timer_channel0(machine_, kBiosDivisor);
  }
  stop_voices(kActiveVoiceCount - 1);
  if (pattern_segment_ != 0) {
    song_.patterns = {};
    machine_.dos().free(pattern_segment_);
    pattern_segment_ = 0;
  }
  // The staging buffer stays; DOS reclaims it at exit.
}

void GusPlayer::build_frequency_table() {
  // The sample rate that a period gives (3,579,364 / period), as a step per
  // output sample at 30,870 Hz, in 1/1024 samples, rounded.
  for (uint32_t period = kLowestPeriod; period <= kHighestPeriod; ++period) {
    const uint32_t rate = 3'579'364 / period;
    uint32_t value = rate * 100 / 3030;
    if (rate * 100 % 3030 >= 1516) ++value;
    frequencies_[period - kLowestPeriod] = static_cast<uint16_t>(value);
  }
}

void GusPlayer::reset_card() {
  const auto delay = [this] {
    for (int i = 0; i < 6; ++i) machine_.in8(port(kMixControl));
  };
  write8(kReset, 0x00);
  delay();
  write8(kReset, 0x01);
  delay();
  write8(kDramDmaControl, 0x00);
  write8(kTimerControl, 0x00);
  write8(kSamplingControl, 0x00);
  write8(kActiveVoices, static_cast<uint8_t>(0xC0 | (kActiveVoiceCount - 1)));
  // Clears whatever interrupts the card has pending.
  const auto clear_interrupts = [this] {
    read8(kDramDmaControl);
    read8(kSamplingControl);
    read8(kIrqSource);
  };
  machine_.in8(port(kIrqStatus));
  clear_interrupts();
  stop_voices(31);
  clear_interrupts();
  // Run, DAC on, card interrupts enabled at the card.
  write8(kReset, 0x07);
  for (int voice = 0; voice < kActiveVoiceCount; ++voice) {
    select_voice(voice);
    write8(kRampRate, 0x3F);
    write16(kCurrentVolume, kQuietVolume);
  }
}

void GusPlayer::load_song() {
  pc::Dos& dos = machine_.dos();
  const pc::DosResult opened = dos.open_read(kScratchFileName);
  if (!opened.ok()) failure_exit_.fail();
  const auto handle = static_cast<uint16_t>(opened.value);
  // Errors of seeks, reads and the close are ignored: what a short file does
  // not supply keeps what the buffers held.
  uint8_t header[2] = {0, 0};
  dos.seek(handle, sm::kSongLengthOffset, pc::SeekOrigin::kStart);
  dos.read(handle, header, sizeof header);
  song_.length = header[0];
  const uint32_t pattern_bytes = (header[1] + 1u) * sm::kPatternBytes;
  const pc::DosResult patterns = dos.allocate(static_cast<uint16_t>(pattern_bytes / 16));
  if (!patterns.ok()) failure_exit_.fail();
  pattern_segment_ = static_cast<uint16_t>(patterns.value);
  dos.read(handle, song_.order.data(), sm::kOrderEntries);

  // The sample table passes through the start of the pattern memory.
  uint8_t* pattern_memory = machine_.memory().at(pattern_segment_);
  dos.seek(handle, 0, pc::SeekOrigin::kStart);
  dos.read(handle, pattern_memory, sm::kSampleTableBytes);
  uint32_t card_address = 0;
  for (int i = 0; i < sm::kSampleEntries; ++i) {
    const sm::SampleEntry entry =
        sm::parse_sample_entry(pattern_memory + i * sm::kSampleEntryBytes);
    CardSample& sample = samples_[i];
    sample.start = card_address;
    sample.end = card_address + entry.last_index;
    // One byte before the loop's first byte in playing order. The 16-bit
    // difference and the card's 20 address bits wrap as the card's own
    // registers do; nothing is addressed outside card memory.
    sample.loop.reset();
    if (entry.looped()) {
      sample.loop = card_address + static_cast<uint16_t>(entry.last_index - entry.loop_restart) - 1;
    }
    song_.volumes[i] = entry.volume;
    // Bound: a sample above 32,768 bytes is not uploaded (its signed count
    // starts below 0); its card space keeps what it held.
    if (entry.last_index <= kLargestUploadIndex) {
      dos.seek(handle, static_cast<int32_t>(entry.data_position) * 16, pc::SeekOrigin::kStart);
      dos.read(handle, machine_.memory().at(staging_segment_),
               static_cast<uint16_t>(entry.last_index + 1));
      upload(card_address, entry.last_index);
    }
    card_address += entry.last_index + 1u;
  }

  dos.seek(handle, sm::kPatternsOffset, pc::SeekOrigin::kStart);
  for (uint32_t done = 0; done < pattern_bytes; done += kPatternReadPiece) {
    dos.read(handle, pattern_memory + done,
             static_cast<uint16_t>(std::min(kPatternReadPiece, pattern_bytes - done)));
  }
  song_.patterns = std::span<const uint8_t>(pattern_memory, pattern_bytes);
  dos.close(handle);
}

void GusPlayer::upload(uint32_t card_address, uint16_t last_index) {
  // From the stored index equal to the last index down to 0, so that the
  // card holds the sample in playing order, signed.
  const uint8_t* staging = machine_.memory().at(staging_segment_);
  for (int index = last_index; index >= 0; --index) {
    write16(kDramAddressLow, static_cast<uint16_t>(card_address));
    write8(kDramAddressHigh, static_cast<uint8_t>(card_address >> 16));
    machine_.out8(port(kDramData), static_cast<uint8_t>(staging[index] ^ 0x80));
    ++card_address;
  }
}

void GusPlayer::install_timer() {
  pc::Dos& dos = machine_.dos();
  saved_timer_ = dos.get_vector(pc::kTimerVector);
  dos.set_vector(pc::kTimerVector, pc::member_routine<&GusPlayer::timer_interrupt>(this));
  program_timer_channel0(machine_, kTickDivisor);
  // Line in off, output on.
  machine_.out8(port(kMixControl), 0x01);
}

void GusPlayer::timer_interrupt() {
  // The old handler is never called: the BIOS clock stands still meanwhile.
  hook.tick();
  sequencer_.tick();
  machine_.out8(pc::kPicMasterCommand, pc::kEndOfInterrupt);
}

void GusPlayer::start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                           uint8_t volume) {
  (void)note;
  select_voice(channel);
  write8(kVoiceControl, kStopVoice);
  // Bound: a note without a sample of the table leaves its voice stopped.
  if (sample < 1 || sample > sm::kSampleEntries) return;
  const CardSample& card = samples_[sample - 1];
  write16(kFrequencyControl, frequency(period));
  // The current volume is left as it is: the card ramps from there.
  write8(kRampStart, 0x4E);
  write8(kRampEnd, static_cast<uint8_t>(kVolumes[std::min(volume, sm::kMaxVolume)] >> 8));
  write8(kVolumeControl, 0x00);
  write8(kRampRate, 0x1F);
  write_address(kCurrentHigh, card.start);
  write_address(kEndHigh, card.end);
  if (card.loop) {
    write_address(kStartHigh, *card.loop);
    write8(kVoiceControl, kPlayLooping);
  } else {
    write8(kVoiceControl, kPlayOnce);
  }
}

void GusPlayer::set_period(int channel, uint16_t period) {
  select_voice(channel);
  write16(kFrequencyControl, frequency(period));
}

void GusPlayer::set_volume(int channel, uint8_t volume) {
  // At once, without a ramp.
  select_voice(channel);
  write16(kCurrentVolume, kVolumes[std::min(volume, sm::kMaxVolume)]);
}

uint16_t GusPlayer::frequency(uint16_t period) const {
  // Bound: a period outside the table (a note above 36 gives 0, a slide to
  // note has no bounds) looks up the nearest end of it.
  return frequencies_[std::clamp(period, kLowestPeriod, kHighestPeriod) - kLowestPeriod];
}

void GusPlayer::select_voice(int voice) {
  machine_.out8(port(kVoiceSelect), static_cast<uint8_t>(voice));
}

void GusPlayer::write8(uint8_t reg, uint8_t value) {
  machine_.out8(port(kRegisterSelect), reg);
  machine_.out8(port(kData8), value);
}

void GusPlayer::write16(uint8_t reg, uint16_t value) {
  machine_.out8(port(kRegisterSelect), reg);
  machine_.out16(port(kData16), value);
}

void GusPlayer::write_address(uint8_t high_register, uint32_t card_address) {
  write16(high_register, static_cast<uint16_t>(card_address >> 7));
  write16(static_cast<uint8_t>(high_register + 1), static_cast<uint16_t>(card_address << 9));
}

uint8_t GusPlayer::read8(uint8_t reg) {
  machine_.out8(port(kRegisterSelect), reg);
  return machine_.in8(port(kData8));
}

void GusPlayer::stop_voices(int highest) {
  for (int voice = highest; voice >= 0; --voice) {
    select_voice(voice);
    write8(kVoiceControl, kStopVoiceAndRamp);
    write8(kVolumeControl, kStopVoiceAndRamp);
  }
}

}  // namespace intro

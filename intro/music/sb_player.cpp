#include "intro/music/sb_player.h"

#include <algorithm>

#include "intro/music/timer_channel.h"
#include "machine/pc_constants.h"

namespace intro {

namespace sm = song_module;

namespace {

constexpr uint16_t kFirstCandidatePort = 0x210;
constexpr uint16_t kLastCandidatePort = 0x270;
constexpr int kResetAnswerReads = 100;
constexpr uint8_t kResetAnswer = 0xAA;

// DSP ports from the base.
constexpr uint16_t kMixerIndexPort = 0x4;
constexpr uint16_t kMixerDataPort = 0x5;
constexpr uint16_t kResetPort = 0x6;
constexpr uint16_t kReadDataPort = 0xA;
constexpr uint16_t kWritePort = 0xC;
constexpr uint16_t kReadStatusPort = 0xE;
constexpr uint8_t kBusy = 0x80;

constexpr uint8_t kDspSetTimeConstant = 0x40;
constexpr uint8_t kDspSingleCycleOutput = 0x14;
constexpr uint8_t kDspHaltDma = 0xD0;
constexpr uint8_t kDspSpeakerOn = 0xD1;
constexpr uint8_t kMixerMasterVolume = 0x22;
constexpr uint8_t kMixerVoiceVolume = 0x04;
constexpr uint8_t kFullVolume = 0xFF;

// 8237 ports.
constexpr uint16_t kDmaSingleMask = 0x0A;
constexpr uint16_t kDmaMode = 0x0B;
constexpr uint16_t kDmaClearFlipFlop = 0x0C;
constexpr std::array<uint16_t, 4> kDmaPagePorts = {0x87, 0x83, 0x81, 0x82};
constexpr uint16_t kBlockCountMinusOne = SbMixer::kBufferBytes - 1;  // 3FFh

constexpr uint16_t kBiosDivisor = 0;  // 65,536

constexpr uint32_t kImageParagraphsAfterPsp = 0x10;
constexpr uint32_t kDmaPageBytes = 0x10000;
constexpr uint32_t kReadPieceBytes = 32768;
constexpr uint32_t kMaxBlockParagraphs = 0xFFFF;
constexpr uint32_t kIndexRange = 0x10000;  // a 16-bit stored index reaches this far

}  // namespace

const SbRate& SbPlayer::rate() const {
  return kSbRates[std::min<size_t>(sb_rate_index, kSbRates.size() - 1)];
}

uint8_t SbPlayer::card_vector() const {
  // IRQ 5 and 7 sit on the master controller: vectors 0Dh and 0Fh.
  return pc::irq_vector(sb_irq & 7);
}

void SbPlayer::end_of_interrupt() { machine_.out8(pc::kPicMasterCommand, pc::kEndOfInterrupt); }

// --- Loading -------------------------------------------------------------

void SbPlayer::sb_load(const char* file_name) {
  pc::Dos& dos = machine_.dos();
  const pc::DosResult opened = dos.open_read(file_name);
  if (!opened.ok()) {
    status = kStatusOpenFailed;
    return;
  }
  const auto handle = static_cast<uint16_t>(opened.value);
  // Seek errors are ignored: a size of 0 gives a one-paragraph block and a
  // song without rows.
  const uint32_t size = dos.seek(handle, 0, pc::SeekOrigin::kEnd).value;
  dos.seek(handle, 0, pc::SeekOrigin::kStart);
  // One paragraph more than the file needs. A file too large for one DOS
  // block is as much a want of memory as a failed allocation.
  const uint32_t paragraphs = size / 16 + 1;
  const pc::DosResult block = paragraphs <= kMaxBlockParagraphs
                                  ? dos.allocate(static_cast<uint16_t>(paragraphs))
                                  : pc::DosResult{0, pc::kDosNotEnoughMemory};
  if (!block.ok()) {
    dos.close(handle);
    failure_exit_.fail();
  }
  module_segment_ = static_cast<uint16_t>(block.value);
  module_bytes_ = size;
  block_bytes_ = paragraphs * 16;

  // Read errors are ignored; whatever was not read stays as the block held it.
  const uint32_t block_start = pc::Memory::linear(module_segment_, 0);
  for (uint32_t done = 0; done < size;) {
    const auto piece = static_cast<uint16_t>(std::min(size - done, kReadPieceBytes));
    const pc::DosResult read =
        dos.read(handle, machine_.memory().physical(block_start + done), piece);
    if (!read.ok() || read.value == 0) break;
    done += read.value;
  }
  dos.close(handle);

  relocate_sample_entries();
  song_.set_image({machine_.memory().physical(block_start), module_bytes_});
  module_loaded_ = true;
}

void SbPlayer::relocate_sample_entries() {
  // Each data position becomes the segment at which that sample's data
  // begins. Bound: only entries that lie wholly inside the file count; the
  // others are no sample (see start_note).
  pc::Memory& memory = machine_.memory();
  const uint32_t block_start = pc::Memory::linear(module_segment_, 0);
  for (uint32_t entry = 0; entry < sm::kSampleEntries; ++entry) {
    const uint32_t offset = entry * sm::kSampleEntryBytes;
    if (offset + sm::kSampleEntryBytes > module_bytes_) break;
    uint8_t* field = memory.physical(block_start + offset + sm::kEntryDataPosition);
    const auto segment = static_cast<uint16_t>(sm::read_u16(field) + module_segment_);
    field[0] = static_cast<uint8_t>(segment);
    field[1] = static_cast<uint8_t>(segment >> 8);
  }
}

// --- Detection -------------------------------------------------------------

void SbPlayer::sb_detect() {
  card_present_ = false;
  for (uint16_t base = kFirstCandidatePort; base <= kLastCandidatePort; base += 0x10) {
    const auto reset_port = static_cast<uint16_t>(base + kResetPort);
    machine_.out8(reset_port, 1);
    for (int delay = 0; delay < 4; ++delay) machine_.in8(reset_port);
    machine_.out8(reset_port, 0);
    // The read status is not consulted first.
    for (int read = 0; read < kResetAnswerReads && !card_present_; ++read) {
      card_present_ = machine_.in8(static_cast<uint16_t>(base + kReadDataPort)) == kResetAnswer;
    }
    if (card_present_) {
      base_port_ = base;
      break;
    }
  }
  if (!card_present_) {
    status = kStatusNoDsp;
    return;
  }
  status = kStatusFound;
  const auto channel = static_cast<uint8_t>(sb_dma & 3);
  dma_mask_value_ = static_cast<uint8_t>(4 + channel);
  // Single transfer, address increment, no auto-initialisation, memory to card.
  dma_mode_value_ = static_cast<uint8_t>(0x48 + channel);
  dsp_write(kDspSpeakerOn);
  mixer_write(kMixerMasterVolume, kFullVolume);
  mixer_write(kMixerVoiceVolume, kFullVolume);
  buffer_address_ = place_output_buffer();
}

uint32_t SbPlayer::place_output_buffer() const {
  const uint32_t image_start = pc::Memory::linear(
      static_cast<uint16_t>(machine_.dos().psp_segment() + kImageParagraphsAfterPsp), 0);
  const uint32_t address = image_start + kOutputBufferImageOffset;
  if ((address % kDmaPageBytes) + SbMixer::kBufferBytes <= kDmaPageBytes) return address;
  return (address / kDmaPageBytes + 1) * kDmaPageBytes;
}

void SbPlayer::wait_write_ready() {
  // No time limit.
  while (machine_.in8(static_cast<uint16_t>(base_port_ + kWritePort)) & kBusy) {
  }
}

void SbPlayer::dsp_write(uint8_t value) {
  wait_write_ready();
  machine_.out8(static_cast<uint16_t>(base_port_ + kWritePort), value);
}

void SbPlayer::mixer_write(uint8_t index, uint8_t value) {
  wait_write_ready();
  machine_.out8(static_cast<uint16_t>(base_port_ + kMixerIndexPort), index);
  wait_write_ready();
  machine_.out8(static_cast<uint16_t>(base_port_ + kMixerDataPort), value);
}

// --- Start and stop --------------------------------------------------------

void SbPlayer::sb_start() {
  sequencer_.start();
  buffer_address_ = place_output_buffer();
  mixer_.reset(machine_.memory().physical(buffer_address_));
  mixer_.build_step_tables(rate().step_k);
  interrupts_per_tick_ = rate().interrupts_per_tick;
  tick_countdown_ = 1;  // the first timer interrupt is a player tick
  bios_countdown_ = rate().bios_divider;

  pc::Dos& dos = machine_.dos();
  if (card_present_) {
    old_card_vector_ = dos.get_vector(card_vector());
    dos.set_vector(card_vector(), pc::member_routine<&SbPlayer::end_of_block_handler>(this));
  }
  old_timer_ = dos.get_vector(pc::kTimerVector);
  dos.set_vector(pc::kTimerVector, pc::member_routine<&SbPlayer::mixer_handler>(this));
  program_timer_channel0(machine_, rate().timer_divisor);
  interrupts_installed_ = true;
  if (card_present_) start_block();
}

void SbPlayer::start_block() {
  const auto channel = static_cast<uint8_t>(sb_dma & 3);
  const auto address_port = static_cast<uint16_t>(2 * channel);
  const auto count_port = static_cast<uint16_t>(2 * channel + 1);
  machine_.out8(kDmaSingleMask, dma_mask_value_);
  machine_.out8(kDmaClearFlipFlop, 0);
  machine_.out8(kDmaMode, dma_mode_value_);
  machine_.out8(address_port, static_cast<uint8_t>(buffer_address_));
  machine_.out8(address_port, static_cast<uint8_t>(buffer_address_ >> 8));
  machine_.out8(count_port, static_cast<uint8_t>(kBlockCountMinusOne));
  machine_.out8(count_port, static_cast<uint8_t>(kBlockCountMinusOne >> 8));
  machine_.out8(kDmaPagePorts[channel], static_cast<uint8_t>(buffer_address_ >> 16));
  machine_.out8(kDmaSingleMask, channel);

  dsp_write(kDspSetTimeConstant);
  dsp_write(rate().time_constant);
  dsp_write(kDspSingleCycleOutput);
  dsp_write(static_cast<uint8_t>(kBlockCountMinusOne));
  dsp_write(static_cast<uint8_t>(kBlockCountMinusOne >> 8));
}

void SbPlayer::sb_stop() {
  // Undoes only what was done: the failure exit may stop a player that
  // never started. The DMA channel and the IRQ line stay unmasked, the
  // speaker stays on.
  if (card_present_) dsp_write(kDspHaltDma);
  if (interrupts_installed_) {
    program_timer_channel0(machine_, kBiosDivisor);
    pc::Dos& dos = machine_.dos();
    if (card_present_) dos.set_vector(card_vector(), old_card_vector_);
    dos.set_vector(pc::kTimerVector, old_timer_);
    interrupts_installed_ = false;
  }
  if (module_loaded_) {
    machine_.dos().free(module_segment_);
    module_loaded_ = false;
    song_.set_image({});
  }
}

// --- Interrupts ------------------------------------------------------------

void SbPlayer::mixer_handler() {
  if (--tick_countdown_ == 0) {
    tick_countdown_ = interrupts_per_tick_;
    hook.tick();
    // Without a module the ticks go on, but no sequencer runs.
    if (module_loaded_) sequencer_.tick();
  }
  // Without a card nothing would wake the mixer: it goes round the buffer
  // and never sleeps.
  if (mixer_.mix_run() && card_present_) {
    machine_.set_vector(pc::kTimerVector, pc::member_routine<&SbPlayer::idle_handler>(this));
  }
  if (--bios_countdown_ != 0) {
    end_of_interrupt();
    return;
  }
  // Keeps the BIOS clock near 18.2 Hz; the old handler sends its own
  // end-of-interrupt.
  bios_countdown_ = rate().bios_divider;
  if (old_timer_) {
    old_timer_();
  } else {
    end_of_interrupt();
  }
}

void SbPlayer::idle_handler() { end_of_interrupt(); }

void SbPlayer::end_of_block_handler() {
  // Reading the read status acknowledges the card's interrupt.
  wait_write_ready();
  machine_.in8(static_cast<uint16_t>(base_port_ + kReadStatusPort));
  start_block();
  machine_.set_vector(pc::kTimerVector, pc::member_routine<&SbPlayer::mixer_handler>(this));
  machine_.software_interrupt(pc::kTimerVector);
  end_of_interrupt();
}

// --- Sequencer events ------------------------------------------------------

void SbPlayer::start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                          uint8_t volume) {
  (void)period;  // the mixer takes the note's own step
  // Bound: a sample number outside 1 to 31, or an entry outside the file,
  // names no sample and the channel goes silent.
  const bool names_sample = sample >= 1 && sample <= sm::kSampleEntries &&
                            sample * sm::kSampleEntryBytes <= module_bytes_;
  if (!names_sample) {
    mixer_.silence(channel);
    return;
  }
  const uint32_t entry_offset = (sample - 1u) * sm::kSampleEntryBytes;
  pc::Memory& memory = machine_.memory();
  const uint32_t block_start = pc::Memory::linear(module_segment_, 0);
  const sm::SampleEntry entry = sm::parse_sample_entry(memory.physical(block_start + entry_offset));
  const uint32_t data_start = pc::Memory::linear(entry.data_position, 0);
  const uint32_t block_end = block_start + block_bytes_;
  const bool inside = data_start >= block_start && data_start < block_end;
  const SbSample data{memory.physical(data_start),
                      inside ? std::min(block_end - data_start, kIndexRange) : 0, entry.last_index,
                      entry.looped(), entry.loop_restart};
  mixer_.start_note(channel, data, note, volume);
}

void SbPlayer::tempo_request(uint8_t tempo) {
  // Ticks per second 2 x tempo / 5 (tempo is 20h or more), kept as whole
  // timer interrupts per tick: rate word / ticks per second / 8.
  const int ticks_per_second = 2 * tempo / 5;
  interrupts_per_tick_ =
      static_cast<uint16_t>(rate().rate_word / ticks_per_second / SbMixer::kSamplesPerRun);
  tick_countdown_ = interrupts_per_tick_;
}

}  // namespace intro

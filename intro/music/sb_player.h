// The music player for a Sound Blaster: the song's four channels are mixed in
// software, eight samples per timer interrupt, into a 1024-byte buffer that
// the card plays by DMA; the card's end-of-block interrupt wakes the mixer.
// Every 38th timer interrupt (at the driver's rate setting) is a player
// tick: the tick hook, then one sequencer step. So the ticks, 49.84 a
// second, are locked to the card's sample clock.
//
// Memory: the module file is read whole into a DOS block of size / 16 + 1
// paragraphs and played in place. The output buffer lies at a fixed place in
// the program's image (kOutputBufferImageOffset bytes after the image's
// start, 10h paragraphs past the PSP); at the usual load address it stays
// inside one 64 KB physical page, which the DMA controller cannot cross. At
// a load address where it would cross one, it moves up to the start of the
// next page, still inside the image.
//
// Without a card or a module the show still runs to its end:
// - No DSP answered (status 1): nothing is written to the card's ports; the
//   mixer runs from the timer alone at the same interrupt rate and never
//   sleeps, so the ticks come at 1,893.94 / 38 a second, in silence.
// - The module file could not be opened: the mixer mixes silence (every
//   channel stays inactive) and no sequencer runs; the ticks go on.
#pragma once

#include <array>
#include <cstdint>

#include "intro/music/sb_mixer.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_source.h"
#include "intro/show/failure_exit.h"
#include "intro/show/tick_hook.h"
#include "machine/machine.h"

namespace intro {

// One row of the rate table.
struct SbRate {
  uint8_t time_constant = 0;
  uint16_t timer_divisor = 0;
  uint16_t interrupts_per_tick = 0;  // at start
  uint16_t step_k = 0;
  uint16_t bios_divider = 0;  // timer interrupts per BIOS clock tick
  uint16_t rate_word = 0;     // the nominal output rate, for the tempo command
};

inline constexpr std::array<SbRate, 5> kSbRates = {{
    {0x7C, 1260, 19, 157, 52, 7576},
    {0xA8, 840, 28, 105, 78, 11368},
    {0xBE, 630, 38, 78, 104, 15152},
    {0xCB, 504, 47, 63, 130, 18940},
    {0xD4, 420, 57, 55, 156, 22728},
}};

class SbPlayer final : private VoiceOutput {
 public:
  static constexpr uint32_t kOutputBufferImageOffset = 0x1000;
  static constexpr uint8_t kStatusFound = 0;
  static constexpr uint8_t kStatusNoDsp = 1;
  static constexpr uint8_t kStatusOpenFailed = 3;

  SbPlayer(pc::Machine& machine, FailureExit& failure_exit)
      : machine_(machine),
        failure_exit_(failure_exit),
        sequencer_(kSbSequencerPolicy, song_, *this) {}
  SbPlayer(const SbPlayer&) = delete;
  SbPlayer& operator=(const SbPlayer&) = delete;

  // Settings written by the driver.
  uint16_t sb_irq = 5;
  uint16_t sb_dma = 1;
  // A row of the rate table; an index beyond it uses the last row.
  uint16_t sb_rate_index = 2;
  // 0 = DSP found; 1 = no DSP answered; 3 = opening the module file failed.
  uint8_t status = 0;
  TickHook hook;

  // Reads the module file into a newly allocated block and turns each sample
  // entry's data position into the segment of its data. Not enough memory
  // for the block ends the program through the failure exit.
  void sb_load(const char* file_name);
  // Finds the DSP by resetting it at 210h to 270h, turns the speaker on, sets
  // the mixer's volumes and works out the DMA values.
  void sb_detect();
  // Prepares sequencer and mixer, installs the interrupts and starts output.
  void sb_start();
  // Ends output, restores the vectors and the BIOS timer rate, frees the
  // module block.
  void sb_stop();

  // For inspection.
  uint16_t base_port() const { return base_port_; }
  uint16_t module_segment() const { return module_segment_; }
  uint32_t output_buffer_address() const { return buffer_address_; }
  uint16_t interrupts_per_tick() const { return interrupts_per_tick_; }
  const SbMixer& mixer() const { return mixer_; }

 private:
  // Sequencer events.
  void start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                  uint8_t volume) override;
  void set_period(int channel, uint16_t period) override { mixer_.set_period(channel, period); }
  void set_volume(int channel, uint8_t volume) override { mixer_.set_volume(channel, volume); }
  void tempo_request(uint8_t tempo) override;
  void sample_offset(int channel, uint8_t parameter) override {
    mixer_.sample_offset(channel, parameter);
  }

  // Interrupt handlers.
  void mixer_handler();
  void idle_handler();
  void end_of_block_handler();

  const SbRate& rate() const;
  uint32_t place_output_buffer() const;
  void relocate_sample_entries();
  void start_block();
  void wait_write_ready();
  void dsp_write(uint8_t value);
  void mixer_write(uint8_t index, uint8_t value);
  void end_of_interrupt();
  uint8_t card_vector() const;

  pc::Machine& machine_;
  FailureExit& failure_exit_;

  // Module block.
  bool module_loaded_ = false;
  uint16_t module_segment_ = 0;
  uint32_t module_bytes_ = 0;  // the file's size
  uint32_t block_bytes_ = 0;   // the block's size
  ModuleImageSong song_;
  Sequencer sequencer_;

  // Card.
  bool card_present_ = false;
  uint16_t base_port_ = 0;
  uint8_t dma_mask_value_ = 0;
  uint8_t dma_mode_value_ = 0;
  uint32_t buffer_address_ = 0;

  // Mixer-wide state.
  SbMixer mixer_;
  uint16_t interrupts_per_tick_ = 0;
  uint16_t tick_countdown_ = 0;
  uint16_t bios_countdown_ = 0;
  bool interrupts_installed_ = false;
  pc::Routine old_timer_;
  pc::Routine old_card_vector_;
};

}  // namespace intro

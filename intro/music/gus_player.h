// The music player for a Gravis UltraSound: the samples go into the card's
// memory once, the sequencer runs from the timer interrupt at 49.9992 Hz, and
// its events become register writes on GF1 voices 0 to 3.
//
// The player never detects the card and never waits on it: with no card at
// `gus_port` every write goes nowhere and the ticks still come.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "intro/music/sequencer.h"
#include "intro/music/song_module_format.h"
#include "intro/music/song_source.h"
#include "intro/show/failure_exit.h"
#include "intro/show/tick_hook.h"
#include "machine/machine.h"

namespace intro {

class GusPlayer final : private VoiceOutput {
 public:
  // The periods that the frequency table covers; slides stay inside them.
  static constexpr uint16_t kLowestPeriod = 108;
  static constexpr uint16_t kHighestPeriod = 906;

  GusPlayer(pc::Machine& machine, FailureExit& failure_exit)
      : machine_(machine),
        failure_exit_(failure_exit),
        sequencer_(kGusSequencerPolicy, song_, *this) {}

  // Setting: the card's base port, 210h to 270h.
  uint16_t gus_port = 0x240;
  TickHook hook;

  // Loads "distort.tbm", sets up the card, installs the timer and plays the
  // first row before it returns. A failure (no memory for the staging
  // buffer, no file, no memory for the patterns) ends the program through
  // the failure exit.
  void gus_start();
  // Restores the timer, silences the voices, frees the pattern memory. Safe
  // after a start that failed part way: it undoes only what was done.
  void gus_stop();

 private:
  // Where a sample lies in card memory, in playing order.
  struct CardSample {
    uint32_t start = 0;
    uint32_t end = 0;
    std::optional<uint32_t> loop;
  };
  using FrequencyTable = std::array<uint16_t, kHighestPeriod - kLowestPeriod + 1>;

  void build_frequency_table();
  void reset_card();
  void load_song();
  void upload(uint32_t card_address, uint16_t last_index);
  void install_timer();
  void timer_interrupt();

  // VoiceOutput: the sequencer's events for channels 0 to 3 (voices 0 to 3).
  void start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                  uint8_t volume) override;
  void set_period(int channel, uint16_t period) override;
  void set_volume(int channel, uint8_t volume) override;

  uint16_t frequency(uint16_t period) const;
  void select_voice(int voice);
  void write8(uint8_t reg, uint8_t value);
  void write16(uint8_t reg, uint16_t value);
  void write_address(uint8_t high_register, uint32_t card_address);
  uint8_t read8(uint8_t reg);
  void stop_voices(int highest);
  uint16_t port(uint16_t offset) const { return static_cast<uint16_t>(gus_port + offset); }

  pc::Machine& machine_;
  FailureExit& failure_exit_;

  FrequencyTable frequencies_{};
  // DOS blocks: the 64 KB staging buffer and the pattern memory (0 = none).
  uint16_t staging_segment_ = 0;
  uint16_t pattern_segment_ = 0;
  // The song length, order table copy, pattern memory and default volumes.
  PatternMemorySong song_;
  std::array<CardSample, song_module::kSampleEntries> samples_{};
  Sequencer sequencer_;
  std::optional<pc::Routine> saved_timer_;
};

}  // namespace intro

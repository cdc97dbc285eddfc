// The Gravis UltraSound's GF1 synthesiser at one base port P: 32 voices that
// play 8-bit signed samples from 1 MB of card memory (DRAM), each with its
// own pitch, loop, logarithmic volume with a hardware ramp, and pan. The card
// mixes the first N voices (the active-voice count) at 617,400 / N Hz into
// 16-bit signed stereo.
//
// Ports: P+0 mix control (write), P+6 IRQ status (read), P+102h voice
// select, P+103h register select, P+104h register data low byte (a word
// access there is the whole register), P+105h register data high byte (an
// 8-bit register's value; a write commits the register), P+107h the DRAM
// byte at the address in registers 43h/44h.
//
// Choices where the card's behaviour is not known exactly, or not needed:
// - A looping voice that passes its end goes on at the loop start plus the
//   overshoot, so a loop keeps its phase (no sample is dropped or doubled).
// - A voice sounds while its wave or its volume ramp runs; a voice with both
//   stopped is silent (the card would hold its last sample, a small constant
//   offset at most).
// - Volume gain(i) = 1.002709201^-(4095 - i) for the 12-bit index i, gain(0)
//   = 0; pan is constant power. Samples are interpolated linearly.
// - The output stream starts when the card first runs with its DAC enabled
//   (register 4Ch bits 0 and 1); from then on it runs without gaps, silent
//   while the card is held in reset, the DAC is off or mix control disables
//   the line out (as it does after power-on, until the program enables it).
// - Not modelled: card interrupts (the enable bits are stored, nothing is
//   flagged or raised), DMA, timers, MIDI, 16-bit sample data (bit 2 of the
//   voice control is stored and ignored).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/device.h"

namespace pc {

class Machine;

class Gf1 final : public IoDevice, public TimedDevice {
 public:
  static constexpr int kVoices = 32;
  static constexpr uint32_t kDramBytes = 1u << 20;
  // The output rate times the active-voice count.
  static constexpr int64_t kVoiceClockHz = 617'400;

  Gf1(Machine& machine, uint16_t base_port);
  ~Gf1() override;
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint16_t in16(uint16_t port) override;
  void out16(uint16_t port, uint16_t value) override;
  void sync(Picos now) override;

  // 14 to 32, from register 0Eh.
  int active_voices() const { return active_voices_; }
  // 617,400 / active voices, truncated (the rate announced to the host).
  int output_rate_hz() const { return static_cast<int>(kVoiceClockHz / active_voices_); }
  uint8_t dram(uint32_t address) const { return dram_[address % kDramBytes]; }

 private:
  struct Voice {
    uint8_t control = 0x01;  // register 00h
    uint16_t frequency = 0;  // 01h: step per output sample in 1/1024 samples
    // Addresses in 20.9 fixed point (sample address x 512 + fraction).
    int32_t start = 0;
    int32_t end = 0;
    int32_t position = 0;
    uint8_t ramp_rate = 0;          // 06h: bits 5-0 increment, 7-6 rate range
    uint8_t ramp_start = 0;         // 07h: top 8 bits of the 12-bit index
    uint8_t ramp_end = 0;           // 08h
    int volume = 0;                 // 09h >> 4: the 12-bit index
    uint8_t pan = 7;                // 0Ch
    uint8_t volume_control = 0x01;  // 0Dh
    // Output periods until the ramp's next step.
    int ramp_countdown = 1;
    // Gain and pan as Q16 factors of the sample.
    int32_t left_gain = 0;
    int32_t right_gain = 0;
  };

  uint16_t port(uint16_t offset) const { return static_cast<uint16_t>(base_port_ + offset); }
  void write_register(uint8_t index, uint16_t value);
  uint16_t read_register(uint8_t index) const;
  void write_voice_register(Voice& voice, uint8_t index, uint16_t value);
  void update_gains(Voice& voice) const;
  void start_stream();
  // The left and right sums of a block, from a given frame on.
  struct Mix {
    int32_t* left;
    int32_t* right;
    Mix at(int frame) const { return {left + frame, right + frame}; }
  };

  void render(int count);
  void render_voice(Voice& voice, const Mix& mix, int count, bool audible);
  bool play_stretch(Voice& voice, const Mix& mix, int count, bool audible, bool wave_runs,
                    bool ramp_runs) const;
  // Adds the voice's samples at `position`, `position + step`, ... times
  // its gains to `count` frames of `mix`.
  void mix_samples(const Voice& voice, int32_t position, int32_t step, const Mix& mix,
                   int count) const;
  bool advance_wave(Voice& voice) const;
  bool step_ramp(Voice& voice) const;
  int32_t sample_at(int32_t position) const;

  Machine& machine_;
  uint16_t base_port_;

  std::vector<uint8_t> dram_;
  std::array<Voice, kVoices> voices_{};
  int selected_voice_ = 0;
  uint8_t selected_register_ = 0;
  uint8_t data_low_latch_ = 0;
  uint32_t dram_address_ = 0;
  int active_voices_ = 14;
  uint8_t active_voices_register_ = 0xCD;
  uint8_t reset_ = 0;
  // Line in and line out off, as after power-on.
  uint8_t mix_control_ = 0x03;
  // Registers 40h to 4Fh that are only stored (DMA, timers, sampling).
  std::array<uint8_t, 16> stored_globals_{};

  bool streaming_ = false;
  Picos epoch_ = 0;
  Picos synced_to_ = 0;
  // Output frames produced since the epoch.
  int64_t rendered_ = 0;
  std::vector<uint8_t> output_;
};

}  // namespace pc

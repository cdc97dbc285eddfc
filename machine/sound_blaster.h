// An emulated Sound Blaster: the DSP with its reset, read-data, write and
// read-status ports, 8-bit single-cycle DMA output through the machine's
// 8237, the end-of-block interrupt, and the mixer's master (22h) and voice
// (04h) volumes. Its output goes to the machine's host as 8-bit unsigned
// mono at the card's rate.
//
// Timing. The DSP's sample clock ticks every (256 - time constant)
// microseconds, counted from the moment the time constant was set (command
// 40h). At each tick a running transfer takes one byte from the DMA channel,
// at that moment, so the bytes played are those in memory when they play;
// when the last byte of the block is taken the card raises its IRQ. A tick
// without a byte (no transfer, the channel masked or at terminal count)
// plays the last byte again: the DAC holds its level. A transfer whose DMA
// count is shorter than its DSP length thus stalls at terminal count and
// never raises its IRQ.
//
// Simplifications, since reading a port costs no virtual time here: the DSP
// answers a reset at once (AAh is in the read buffer as soon as 0 is written
// to the reset port) and is never busy (the write status always reads 7Fh).
// Reading the read status acknowledges the 8-bit interrupt as on the card;
// since a block ends only after a new transfer started, which drops a
// pending interrupt, an unacknowledged one never holds the next back here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "machine/device.h"
#include "machine/time.h"

namespace pc {

class Machine;

class SoundBlaster final : public IoDevice, public TimedDevice {
 public:
  // Attaches to ports base + 4 to base + 0Fh and to the time line.
  SoundBlaster(Machine& machine, uint16_t base_port, int irq, int dma_channel);
  ~SoundBlaster() override;
  SoundBlaster(const SoundBlaster&) = delete;
  SoundBlaster& operator=(const SoundBlaster&) = delete;

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  Picos next_event() const override;
  void fire(Picos now) override;
  void sync(Picos now) override;

  // The output rate as the host is told it: 1,000,000 / (256 - TC) Hz,
  // rounded to a whole number (15,152 Hz for TC BEh, whose true rate is
  // 15,151.5 Hz; the samples themselves are exactly 66 us apart).
  static int rate_hz(uint8_t time_constant);

  // For inspection.
  uint8_t time_constant() const { return time_constant_; }
  bool speaker_on() const { return speaker_on_; }
  bool transfer_running() const { return transfer_left_ > 0 && !transfer_paused_; }
  uint32_t blocks_completed() const { return blocks_completed_; }
  uint32_t interrupts_raised() const { return interrupts_raised_; }
  uint8_t mixer_register(uint8_t index) const { return mixer_[index]; }

 private:
  void reset_dsp();
  void reset_mixer();
  void command_byte(uint8_t value);
  void set_time_constant(uint8_t value);
  void update_output_scale();
  Picos tick_picos() const;
  Picos sample_time(int64_t tick) const;
  bool taking_bytes() const;
  // Plays the next ticks, one output byte each.
  void play(std::span<uint8_t> played);

  Machine& machine_;
  const uint16_t base_;
  const int irq_;
  const int dma_channel_;

  // DSP.
  bool in_reset_ = false;
  std::deque<uint8_t> read_buffer_;
  uint8_t last_read_ = 0xFF;
  uint8_t command_ = 0;
  std::vector<uint8_t> arguments_;
  int arguments_wanted_ = 0;
  bool speaker_on_ = false;

  // Sample clock and transfer.
  uint8_t time_constant_ = 0;
  bool clock_running_ = false;
  Picos clock_epoch_ = 0;
  int64_t ticks_done_ = 0;        // ticks played since the epoch
  Picos next_tick_ = kNever;      // the time of the next one
  uint32_t transfer_left_ = 0;    // DSP bytes still to take in this block
  bool transfer_paused_ = false;  // D0h halts the transfer, D4h goes on
  Picos interrupt_due_ = kNever;  // the last byte was taken; IRQ at this time
  uint8_t dac_ = 0x80;
  uint32_t blocks_completed_ = 0;
  uint32_t interrupts_raised_ = 0;

  // Mixer: registers, and the output level they give to each DAC byte.
  uint8_t mixer_index_ = 0;
  std::array<uint8_t, 256> mixer_{};
  std::array<uint8_t, 256> output_scale_{};
};

}  // namespace pc

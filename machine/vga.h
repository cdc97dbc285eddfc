// The VGA as the programs of this machine use it: four 64 KB planes behind the
// A000h window, the sequencer's map mask and memory mode, the graphics
// controller's bit mask and read map, the CRTC start address and addressing
// mode, the DAC, and the input status register with its vertical retrace.
//
// Timing is that of the 320 x 200 modes: a 25.175 MHz dot clock, 800 dots a
// line, 449 lines a frame (70.086 Hz), vertical retrace on lines 412 and 413.
// What the monitor shows is taken at the start of each vertical retrace: the
// memory from the start address latched then, through the DAC as it is then.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/device.h"

namespace pc {

extern const std::array<std::array<uint8_t, 3>, 256> kVgaDefaultPalette;

class Vga final : public IoDevice, public TimedDevice {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int64_t kDotClockHz = 25'175'000;
  static constexpr int64_t kDotsPerLine = 800;
  static constexpr int64_t kLinesPerFrame = 449;
  static constexpr int64_t kRetraceFirstLine = 412;
  static constexpr int64_t kRetraceLines = 2;

  // Called at the start of every vertical retrace, once the start address is
  // latched: the moment a new picture goes to the monitor.
  class Monitor {
   public:
    virtual ~Monitor() = default;
    virtual void retrace(const Vga& vga, Picos now) = 0;
  };

  Vga();

  // BIOS INT 10h function 00h for the two modes in use: 03h (80 x 25 text)
  // and 13h (320 x 200 x 256, chain-4, default palette, memory cleared).
  void set_mode(uint8_t mode);
  uint8_t mode() const { return mode_; }

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  Picos next_event() const override;
  void fire(Picos now) override;

  // Input status 1 (3DAh) at time `now`, and the next moment its retrace bit
  // changes after `now`.
  uint8_t input_status(Picos now) const;
  Picos next_status_change(Picos now) const;

  // CPU access to the A000h window (offset 0 to FFFFh).
  void write8(uint16_t offset, uint8_t value) {
    dirty_blocks_ |= uint64_t{1} << (offset >> 10);
    if (chain4()) {
      const unsigned plane = offset & 3u;
      if (map_mask_ & (1u << plane)) {
        uint8_t& cell = memory_[(offset & ~3u) * 4u + plane];
        cell = static_cast<uint8_t>((value & bit_mask_) | (latch_[plane] & ~bit_mask_));
      }
      return;
    }
    uint8_t* cell = &memory_[offset * 4u];
    for (unsigned plane = 0; plane < 4; ++plane) {
      if (map_mask_ & (1u << plane)) {
        cell[plane] = static_cast<uint8_t>((value & bit_mask_) | (latch_[plane] & ~bit_mask_));
      }
    }
  }
  void write16(uint16_t offset, uint16_t value) {
    write8(offset, static_cast<uint8_t>(value));
    write8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  uint8_t read8(uint16_t offset) {
    if (chain4()) {
      const uint8_t* cell = &memory_[(offset & ~3u) * 4u];
      std::memcpy(latch_, cell, 4);
      return cell[offset & 3u];
    }
    const uint8_t* cell = &memory_[offset * 4u];
    std::memcpy(latch_, cell, 4);
    return cell[read_map_ & 3u];
  }

  // Inspection, for the monitor and for tests.
  uint8_t plane_byte(int plane, uint16_t offset) const { return memory_[offset * 4u + plane]; }
  const std::array<std::array<uint8_t, 3>, 256>& dac() const { return dac_; }
  uint16_t start_address() const { return static_cast<uint16_t>(crtc_[0x0C] << 8 | crtc_[0x0D]); }
  uint16_t shown_start_address() const { return shown_start_; }
  uint8_t sequencer(int index) const { return sequencer_[index & 7]; }
  uint8_t crtc(int index) const { return crtc_[index & 31]; }
  uint8_t graphics(int index) const { return graphics_[index & 15]; }
  bool graphics_mode() const { return mode_ == 0x13; }

  // The picture shown at the last retrace, as 320 x 200 palette indices (all 0
  // in text mode). Valid while called from Monitor::retrace.
  void scanout(uint8_t* pixels) const;
  // Retraces so far at which the shown picture may have changed (memory in
  // view written, start address or DAC changed, mode set).
  uint64_t changed_frames() const { return changed_frames_; }
  uint64_t retraces() const { return next_frame_; }

  void set_monitor(Monitor* monitor) { monitor_ = monitor; }

 private:
  bool chain4() const { return (sequencer_[4] & 0x08) != 0; }
  bool doubleword() const { return (crtc_[0x14] & 0x40) != 0; }
  Picos frame_time(int64_t frame, int64_t line) const;
  int64_t frame_at(Picos now) const;

  std::vector<uint8_t> memory_;  // offset * 4 + plane
  uint8_t latch_[4] = {0, 0, 0, 0};
  uint8_t mode_ = 0x03;
  uint8_t sequencer_index_ = 0;
  std::array<uint8_t, 8> sequencer_{};
  uint8_t graphics_index_ = 0;
  std::array<uint8_t, 16> graphics_{};
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, 32> crtc_{};
  uint8_t map_mask_ = 0x0F;
  uint8_t bit_mask_ = 0xFF;
  uint8_t read_map_ = 0;
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint8_t dac_write_index_ = 0;
  int dac_component_ = 0;
  bool dac_dirty_ = true;
  uint64_t dirty_blocks_ = ~uint64_t{0};
  uint16_t shown_start_ = 0;
  uint8_t shown_mode_ = 0xFF;
  int64_t next_frame_ = 0;
  uint64_t changed_frames_ = 0;
  Monitor* monitor_ = nullptr;
};

}  // namespace pc

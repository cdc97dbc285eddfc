// The VGA as far as this machine models it: four 64 KB planes behind the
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
#include <bit>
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

  // The ports this model decodes.
  enum class Port : uint16_t {
    kSequencerIndex = 0x3C4,  // selects a sequencer register
    kSequencerData = 0x3C5,
    kDacWriteIndex = 0x3C8,  // the DAC entry the next three data writes fill
    kDacData = 0x3C9,        // red, green, blue (6 bits each); the index advances after blue
    kGraphicsIndex = 0x3CE,  // selects a graphics controller register
    kGraphicsData = 0x3CF,
    kCrtcIndex = 0x3D4,  // selects a CRTC register
    kCrtcData = 0x3D5,
    kInputStatus = 0x3DA,  // input status 1: bit 3 set during vertical retrace
  };
  enum class SequencerRegister : uint8_t {
    kMapMask = 0x02,     // bits 0-3: the planes a CPU write goes to
    kMemoryMode = 0x04,  // bit 3: chain-4 (CPU address A goes to plane A & 3)
  };
  enum class GraphicsRegister : uint8_t {
    kReadMap = 0x04,  // bits 0-1: the plane a CPU read returns
    kBitMask = 0x08,  // set bits take the CPU data, clear bits the latches
  };
  enum class CrtcRegister : uint8_t {
    kStartHigh = 0x0C,  // start address, latched at vertical retrace
    kStartLow = 0x0D,
    kUnderline = 0x14,    // bit 6: doubleword addressing (mode 13h)
    kModeControl = 0x17,  // byte or word addressing
  };
  // Input status 1: set from the start of vertical retrace for two lines.
  static constexpr uint8_t kVerticalRetrace = 0x08;

  // `now` is the machine's clock, read when the input status is.
  explicit Vga(const Picos& now);

  // BIOS INT 10h function 00h for the two modes in use: 03h (80 x 25 text)
  // and 13h (320 x 200 x 256, chain-4, default palette, memory cleared).
  void set_mode(uint8_t mode);
  uint8_t mode() const { return mode_; }

  // The registers point into it.
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  // The sequencer, graphics controller and CRTC pairs. Their plain registers
  // are those whose writes the model derives nothing from at once: among
  // them the map mask, which drawing by planes sets before nearly every span
  // and which the stores read where they use it.
  const IndexedRegisters* indexed_registers(uint16_t port) const override;
  // The input status changes with time alone: a program polls it.
  bool polled(uint16_t port) const override { return port == number_of(Port::kInputStatus); }
  Picos next_change(uint16_t port, Picos now) const override;
  Picos next_event() const override;
  void fire(Picos now) override;
  bool follows_time() const override { return false; }

  // Input status 1 at time `now`.
  uint8_t input_status(Picos now) const;

  // CPU access to the A000h window (offset 0 to FFFFh).
  void write8(uint16_t offset, uint8_t value) {
    dirty_blocks_ |= uint64_t{1} << (offset >> 10);
    store(offset, value);
  }
  void write16(uint16_t offset, uint16_t value) {
    write8(offset, static_cast<uint8_t>(value));
    write8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  // A string store (REP STOSW): `words` 16-bit stores of `value` from
  // `offset` upward, the offset wrapping at 64 KB.
  void fill16(uint16_t offset, uint32_t words, uint16_t value) {
    if (words == 0) return;
    const uint32_t end = offset + 2 * words;  // one past the last byte, unwrapped
    if (!chain4_ && latch_keep_bits_ == 0 && static_cast<uint8_t>(value) == value >> 8 &&
        end <= 0x10000u) {
      // The common case, a run of one colour through the map mask: no latch
      // bits, no wrap, the same data for every byte.
      mark_dirty(offset, end - 1);
      // Each word's two bytes are two cells of four planes: one 64-bit store.
      const uint64_t planes = plane_bytes() * 0x100000001ull;
      const uint64_t data = static_cast<uint8_t>(value) * 0x0101010101010101ull & planes;
      uint8_t* cells = memory_.data() + offset * 4u;
      if (planes == ~uint64_t{0}) {
        for (uint32_t i = 0; i < words; ++i) std::memcpy(cells + 8 * i, &data, 8);
        return;
      }
      for (uint32_t i = 0; i < words; ++i, cells += 8) {
        uint64_t pair;
        std::memcpy(&pair, cells, 8);
        pair = (pair & ~planes) | data;
        std::memcpy(cells, &pair, 8);
      }
      return;
    }
    for (uint32_t i = 0; i < words; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + 2 * i);
      write8(at, static_cast<uint8_t>(value));
      write8(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(value >> 8));
    }
  }
  // `count` byte stores of `values` from `offset` on, `stride` bytes apart,
  // the offset wrapping at 64 KB: a column of pixels stored one MOV at a
  // time, as a loop of write8 does it.
  void write_column8(uint16_t offset, uint16_t stride, const uint8_t* values, uint32_t count) {
    if (count == 0) return;
    const uint32_t last = offset + uint32_t{stride} * (count - 1);
    if (chain4_ || last > 0xFFFFu) {
      for (uint32_t i = 0; i < count; ++i)
        write8(static_cast<uint16_t>(offset + stride * i), values[i]);
      return;
    }
    // No chain-4 and no wrap: the same write state for every store.
    mark_dirty(offset, last);
    const uint32_t planes = plane_bytes();
    const uint32_t keep_bits = latch_keep_bits_;
    const uint8_t map_mask = this->map_mask();
    // (A single-bit test without std::has_single_bit, whose popcount is a
    // library call on the baseline x86-64.)
    if (keep_bits == 0 && map_mask != 0 && (map_mask & (map_mask - 1)) == 0) {
      // One plane and every bit from the CPU: each store is that plane's byte.
      uint8_t* byte_at =
          memory_.data() + offset * 4u + static_cast<unsigned>(std::countr_zero(map_mask));
      const size_t step = 4u * stride;
#pragma GCC unroll 4
      for (uint32_t i = 0; i < count; ++i) byte_at[i * step] = values[i];
      return;
    }
    const uint32_t latch_data = latch_word_ & keep_bits & planes;
    uint8_t* cell_at = memory_.data() + offset * 4u;
    for (uint32_t i = 0; i < count; ++i, cell_at += 4u * stride) {
      uint32_t cell;
      std::memcpy(&cell, cell_at, 4);
      cell = (cell & ~planes) | (values[i] * 0x01010101u & ~keep_bits & planes) | latch_data;
      std::memcpy(cell_at, &cell, 4);
    }
  }
  // A string move (REP MOVSB): `count` bytes from `offset` upward, the
  // offset wrapping at 64 KB.
  void write_string8(uint16_t offset, const uint8_t* values, uint32_t count) {
    if (count == 0) return;
    const uint32_t end = offset + count;  // one past the last byte, unwrapped
    if (!chain4_ || map_mask() != 0x0F || latch_keep_bits_ != 0 || end > 0x10000u) {
      for (uint32_t i = 0; i < count; ++i) write8(static_cast<uint16_t>(offset + i), values[i]);
      return;
    }
    // Chain-4 with every plane enabled and every bit from the CPU: byte o is
    // plane o mod 4 of the cell at o rounded down to a multiple of 4.
    // Four bytes in a row are the four planes of one cell.
    mark_dirty(offset, end - 1);
    uint8_t* const memory = memory_.data();
    uint32_t at = offset;
    for (; at < end && (at & 3u) != 0; ++at) memory[(at & ~3u) * 4u + (at & 3u)] = *values++;
    for (; at + 4 <= end; at += 4, values += 4) std::memcpy(memory + at * 4u, values, 4);
    for (; at < end; ++at) memory[(at & ~3u) * 4u + (at & 3u)] = *values++;
  }
  uint8_t read8(uint16_t offset) {
    const uint32_t address = chain4_ ? offset & ~3u : offset;
    std::memcpy(&latch_word_, &memory_[address * 4u], 4);
    const unsigned plane = chain4_ ? offset & 3u : read_map_ & 3u;
    return static_cast<uint8_t>(latch_word_ >> (plane * 8u));
  }

  // Inspection, for the monitor and for tests.
  uint8_t plane_byte(int plane, uint16_t offset) const { return memory_[offset * 4u + plane]; }
  const std::array<std::array<uint8_t, 3>, 256>& dac() const { return dac_; }
  uint16_t start_address() const {
    return static_cast<uint16_t>(crtc_[number_of(CrtcRegister::kStartHigh)] << 8 |
                                 crtc_[number_of(CrtcRegister::kStartLow)]);
  }
  uint16_t shown_start_address() const { return shown_start_; }
  uint8_t sequencer(int index) const { return sequencer_[index & 7]; }
  uint8_t crtc(int index) const { return crtc_[index & 31]; }
  uint8_t graphics(int index) const { return graphics_[index & 15]; }
  bool graphics_mode() const { return mode_ == 0x13; }

  // The picture shown at the last retrace, as 320 x 200 palette indices (all 0
  // in text mode). Valid while called from Monitor::retrace.
  void scanout(uint8_t* pixels) const;
  // The same picture read where it lies, given to `take(w0, w1, w2, w3)` 32
  // pixels at a time from the top left: each word is eight pixels as they lie
  // in a byte array (read with memcpy). A consumer that copies and hashes
  // the picture does so in this one pass.
  template <class Take>
  void scan_blocks(Take&& take) const;
  // Retraces so far at which the shown picture may have changed (memory in
  // view written, start address or DAC changed, mode set).
  uint64_t changed_frames() const { return changed_frames_; }
  // Vertical retraces so far.
  uint64_t retraces() const { return next_frame_; }

  void set_monitor(Monitor* monitor) { monitor_ = monitor; }

 private:
  // Marks the 1 KB blocks of offsets first to last (no wrap) as written.
  void mark_dirty(uint32_t first, uint32_t last) {
    const uint32_t first_block = first >> 10;
    const uint32_t last_block = last >> 10;
    const uint64_t up_to_last =
        last_block == 63 ? ~uint64_t{0} : (uint64_t{1} << (last_block + 1)) - 1;
    dirty_blocks_ |= up_to_last & ~((uint64_t{1} << first_block) - 1);
  }
  // One byte stored through the write logic (map mask, bit mask, chain-4).
  // Byte stores may alias every member, so the state is read into locals
  // first; the four planes of an offset are one 32-bit word.
  void store(uint16_t offset, uint8_t value) {
    uint8_t* const memory = memory_.data();
    uint32_t address = offset;
    uint32_t store_planes = plane_bytes();
    const uint32_t keep_bits = latch_keep_bits_;
    const uint32_t latches = latch_word_;
    if (chain4_) {
      store_planes &= 0xFFu << ((offset & 3u) * 8u);
      address = offset & ~3u;
    }
    uint32_t cell;
    std::memcpy(&cell, memory + address * 4u, 4);
    const uint32_t data = (value * 0x01010101u & ~keep_bits) | (latches & keep_bits);
    cell = (cell & ~store_planes) | (data & store_planes);
    std::memcpy(memory + address * 4u, &cell, 4);
  }
  uint8_t map_mask() const { return sequencer_[number_of(SequencerRegister::kMapMask)] & 0x0F; }
  // The bytes of a plane word that the map mask enables (a table: the
  // stores look it up for every write).
  uint32_t plane_bytes() const { return kPlaneBytes[map_mask()]; }
  static constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
    std::array<uint32_t, 16> bytes{};
    for (uint32_t mask = 0; mask < 16; ++mask) {
      for (uint32_t plane = 0; plane < 4; ++plane) {
        if ((mask >> plane & 1u) != 0) bytes[mask] |= 0xFFu << (8 * plane);
      }
    }
    return bytes;
  }();
  // Recomputes the derived write state from the registers.
  void update_write_state();
  bool doubleword() const { return (crtc_[number_of(CrtcRegister::kUnderline)] & 0x40) != 0; }
  static constexpr Picos frame_time(int64_t frame, int64_t line) {
    return periods_to_picos((frame * kLinesPerFrame + line) * kDotsPerLine, 1, kDotClockHz);
  }
  int64_t frame_at(Picos now) const;

  const Picos& now_;
  std::vector<uint8_t> memory_;  // offset * 4 + plane
  // The four latches, plane p in byte p.
  uint32_t latch_word_ = 0;
  // Derived from the registers: the bits that come from the latches (bit
  // mask clear), and chain-4 addressing.
  uint32_t latch_keep_bits_ = 0;
  bool chain4_ = false;
  uint8_t mode_ = 0x03;
  uint8_t sequencer_index_ = 0;
  std::array<uint8_t, 8> sequencer_{};
  uint8_t graphics_index_ = 0;
  std::array<uint8_t, 16> graphics_{};
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, 32> crtc_{};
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
  // The start of retrace `next_frame_`, kept for the scheduler's questions.
  Picos next_retrace_ = frame_time(0, kRetraceFirstLine);
  uint64_t changed_frames_ = 0;
  Monitor* monitor_ = nullptr;
  IndexedRegisters sequencer_registers_;
  IndexedRegisters graphics_registers_;
  IndexedRegisters crtc_registers_;
};

template <class Take>
void Vga::scan_blocks(Take&& take) const {
  constexpr unsigned kBlocks = kWidth * kHeight / 32;
  if (!graphics_mode()) {
    for (unsigned block = 0; block < kBlocks; ++block) take(0, 0, 0, 0);
    return;
  }
  const uint8_t* const memory = memory_.data();
  const auto cell_at = [memory](unsigned address) {
    uint32_t cell;
    std::memcpy(&cell, memory + address * 4u, 4);
    return cell;
  };
  // Two cells of four pixels as one word of eight, the first cell first.
  const auto pair = [](uint32_t first, uint32_t second) {
    if constexpr (std::endian::native == std::endian::little) {
      return first | uint64_t{second} << 32;
    } else {
      return uint64_t{first} << 32 | second;
    }
  };
  // The CRTC reads 80 character clocks a line; each fetch gives the four
  // planes' bytes at one memory address, which are four adjacent pixels. In
  // doubleword mode (mode 13h) the address counter steps by four bytes.
  const unsigned step = doubleword() ? 4u : 1u;
  constexpr unsigned kGroups = kWidth / 4 * kHeight;
  const unsigned first = shown_start_ * step & 0xFFFFu;
  if (first + step * kGroups <= 0x10000u) {
    // The picture does not wrap: one run of memory, every fourth address of
    // it in doubleword mode.
    const uint8_t* groups = memory + first * 4u;
    if (step == 1) {
      const auto word_at = [](const uint8_t* at) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
      };
      for (unsigned block = 0; block < kBlocks; ++block, groups += 32) {
        take(word_at(groups), word_at(groups + 8), word_at(groups + 16), word_at(groups + 24));
      }
      return;
    }
    const auto pair_at = [&](unsigned at) { return pair(cell_at(at), cell_at(at + 4u)); };
    for (unsigned address = first; address < first + 4u * kGroups; address += 32u) {
      take(pair_at(address), pair_at(address + 8u), pair_at(address + 16u), pair_at(address + 24u));
    }
    return;
  }
  const auto pair_of = [&](unsigned group) {
    return pair(cell_at((shown_start_ + group) * step & 0xFFFFu),
                cell_at((shown_start_ + group + 1u) * step & 0xFFFFu));
  };
  for (unsigned group = 0; group < kGroups; group += 8) {
    take(pair_of(group), pair_of(group + 2), pair_of(group + 4), pair_of(group + 6));
  }
}

}  // namespace pc

/*
 * Holds the register and memory state of a VGA and decides at each vertical retrace whether the
 * picture may have changed. Port writes land in register arrays, and some of them also refresh
 * derived write state or mark all memory dirty. Retrace moments are computed from frame numbers,
 * never from a running sum. At a retrace, fire latches start address and mode, clears the dirty
 * marks and calls the monitor, which can read the picture through scanout.
 */
#include "machine/vga.h"

#include <algorithm>

namespace pc {

namespace {
constexpr int64_t kDotsPerFrame = Vga::kDotsPerLine * Vga::kLinesPerFrame;
constexpr int kPageBytes = Vga::kWidth / 4 * Vga::kHeight;  // one unchained page
// Memory mode: chain-4 addressing.
constexpr uint8_t kChain4 = 0x08;

// Register values of the two BIOS modes the emulation sets (3 and 13h).
constexpr std::array<uint8_t, 5> kSequencerMode13 = {0x03, 0x01, 0x0F, 0x00, 0x0E};
constexpr std::array<uint8_t, 5> kSequencerMode3 = {0x03, 0x00, 0x03, 0x00, 0x02};
constexpr std::array<uint8_t, 25> kCrtcMode13 = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 25> kCrtcMode3 = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 9> kGraphicsMode13 = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x40, 0x05, 0x0F, 0xFF};
constexpr std::array<uint8_t, 9> kGraphicsMode3 = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                   0x10, 0x0E, 0x00, 0xFF};
// The registers whose writes change derived state or what is on view.
constexpr uint32_t register_bit(auto name) { return uint32_t{1} << number_of(name); }
constexpr uint32_t kSequencerEffects = register_bit(Vga::SequencerRegister::kMemoryMode);
constexpr uint32_t kGraphicsEffects =
    register_bit(Vga::GraphicsRegister::kReadMap) | register_bit(Vga::GraphicsRegister::kBitMask);
constexpr uint32_t kCrtcEffects =
    register_bit(Vga::CrtcRegister::kUnderline) | register_bit(Vga::CrtcRegister::kModeControl);
}  // namespace

Vga::Vga(const Picos& now)
    : now_(now),
      memory_(4u * 65536u, 0),
      sequencer_registers_{&sequencer_index_, sequencer_.data(), 0x07, 0xFFu & ~kSequencerEffects},
      graphics_registers_{&graphics_index_, graphics_.data(), 0x0F, 0xFFFFu & ~kGraphicsEffects},
      crtc_registers_{&crtc_index_, crtc_.data(), 0x1F, ~kCrtcEffects} {
  set_mode(0x03);
}

const IndexedRegisters* Vga::indexed_registers(uint16_t port) const {
  switch (static_cast<Port>(port)) {
    case Port::kSequencerIndex: return &sequencer_registers_;
    case Port::kGraphicsIndex: return &graphics_registers_;
    case Port::kCrtcIndex: return &crtc_registers_;
    default: return nullptr;
  }
}

// Any value but 13h is taken as 03h. The retrace schedule and the three index registers carry on
// unchanged.
void Vga::set_mode(uint8_t mode) {
  mode_ = mode == 0x13 ? 0x13 : 0x03;
  const bool graphics = mode_ == 0x13;
  // The tables fill only 5 of 8, 25 of 32 and 9 of 16 entries, so clearing first keeps the former
  // mode's values out of the rest.
  sequencer_ = {};
  crtc_ = {};
  graphics_ = {};
  const auto& seq = graphics ? kSequencerMode13 : kSequencerMode3;
  const auto& crtc = graphics ? kCrtcMode13 : kCrtcMode3;
  const auto& gc = graphics ? kGraphicsMode13 : kGraphicsMode3;
  std::copy(seq.begin(), seq.end(), sequencer_.begin());
  std::copy(crtc.begin(), crtc.end(), crtc_.begin());
  std::copy(gc.begin(), gc.end(), graphics_.begin());
  // These copies must be renewed before update_write_state runs, since it takes the latch bits
  // from bit_mask_ and not from the register array.
  bit_mask_ = graphics_[number_of(GraphicsRegister::kBitMask)];
  read_map_ = graphics_[number_of(GraphicsRegister::kReadMap)];
  std::fill(memory_.begin(), memory_.end(), uint8_t{0});
  latch_word_ = 0;
  update_write_state();
  // Mode 13h loads the 256-colour default palette. The text mode's 16-colour
  // palette is never looked at here, since text is not shown by the monitor.
  if (graphics) dac_ = kVgaDefaultPalette;
  dac_write_index_ = 0;
  dac_component_ = 0;
  dac_dirty_ = true;
  dirty_blocks_ = ~uint64_t{0};
}

uint8_t Vga::in8(uint16_t port) {
  switch (static_cast<Port>(port)) {
    case Port::kSequencerIndex: return sequencer_index_;
    case Port::kSequencerData: return sequencer_[sequencer_index_ & 7];
    case Port::kGraphicsIndex: return graphics_index_;
    case Port::kGraphicsData: return graphics_[graphics_index_ & 15];
    case Port::kCrtcIndex: return crtc_index_;
    case Port::kCrtcData: return crtc_[crtc_index_ & 31];
    case Port::kDacWriteIndex: return dac_write_index_;
    case Port::kInputStatus: return input_status(now_);
    default: return 0xFF;
  }
}

void Vga::out8(uint16_t port, uint8_t value) {
  switch (static_cast<Port>(port)) {
    case Port::kSequencerIndex: sequencer_index_ = value; break;
    case Port::kSequencerData: {
      const auto index = static_cast<SequencerRegister>(sequencer_index_ & 7);
      sequencer_[number_of(index)] = value;
      // Chain-4 on or off moves every pixel.
      if (index == SequencerRegister::kMemoryMode) dirty_blocks_ = ~uint64_t{0};
      update_write_state();
      break;
    }
    case Port::kGraphicsIndex: graphics_index_ = value; break;
    case Port::kGraphicsData: {
      const auto index = static_cast<GraphicsRegister>(graphics_index_ & 15);
      graphics_[number_of(index)] = value;
      if (index == GraphicsRegister::kBitMask) bit_mask_ = value;
      if (index == GraphicsRegister::kReadMap) read_map_ = value & 3;
      update_write_state();
      break;
    }
    case Port::kCrtcIndex: crtc_index_ = value; break;
    case Port::kCrtcData: {
      const auto index = static_cast<CrtcRegister>(crtc_index_ & 31);
      crtc_[number_of(index)] = value;
      // The addressing mode changes which memory is on view.
      if (index == CrtcRegister::kUnderline || index == CrtcRegister::kModeControl) {
        dirty_blocks_ = ~uint64_t{0};
      }
      break;
    }
    case Port::kDacWriteIndex:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case Port::kDacData:
      dac_[dac_write_index_][dac_component_] = value & 0x3F;
      dac_dirty_ = true;
      // Index 5 followed by three data bytes fills entry 5 and leaves the index at 6. After entry
      // 255 the 8-bit index wraps to 0.
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_write_index_;
      }
      break;
    default: break;
  }
}

void Vga::update_write_state() {
  // The cast drops the high bits that ~ gains by promotion to int, so the product repeats one byte
  // over four planes: bit mask 0Fh gives F0F0F0F0h.
  latch_keep_bits_ = static_cast<uint8_t>(~bit_mask_) * 0x01010101u;
  chain4_ = (sequencer_[number_of(SequencerRegister::kMemoryMode)] & kChain4) != 0;
}

int64_t Vga::frame_at(Picos now) const {
  // Both conversions round down, so this estimate can fall one frame short at a boundary, and the
  // loops settle it against frame_time. Frame 1 begins at 14,268,123,138.03 ps, kept as
  // 14,268,123,138; dividing that gives 0, which the first loop raises to 1.
  int64_t frame = picos_to_periods(now, kDotsPerFrame, kDotClockHz);
  while (frame_time(frame + 1, 0) <= now) ++frame;
  while (frame > 0 && frame_time(frame, 0) > now) --frame;
  return frame;
}

uint8_t Vga::input_status(Picos now) const {
  const int64_t frame = frame_at(now);
  const Picos start = frame_time(frame, kRetraceFirstLine);
  const Picos end = frame_time(frame, kRetraceFirstLine + kRetraceLines);
  return now >= start && now < end ? kVerticalRetrace : 0x00;
}

// The result is later than `now` even on an edge: at the start of retrace it is the end, and at
// the end it is the next frame's start.
Picos Vga::next_change(uint16_t port, Picos now) const {
  (void)port;  // the input status is the one polled port
  const int64_t frame = frame_at(now);
  const Picos start = frame_time(frame, kRetraceFirstLine);
  if (now < start) return start;
  const Picos end = frame_time(frame, kRetraceFirstLine + kRetraceLines);
  if (now < end) return end;
  return frame_time(frame + 1, kRetraceFirstLine);
}

Picos Vga::next_event() const { return next_retrace_; }

// Handles one retrace per call. If time has passed several, next_event keeps naming the earliest
// one not yet handled.
void Vga::fire(Picos now) {
  ++next_frame_;
  next_retrace_ = frame_time(next_frame_, kRetraceFirstLine);
  const uint16_t start = start_address();
  bool changed = dac_dirty_ || start != shown_start_ || mode_ != shown_mode_;
  if (!changed) {
    // Only writes into the memory that is on view count as a change.
    uint64_t in_view = ~uint64_t{0};
    if (mode_ == 0x13 && !chain4_ && !doubleword()) {
      in_view = 0;
      const uint32_t last = start + kPageBytes - 1u;
      for (uint32_t address = start; address <= last; address += 1024u) {
        in_view |= uint64_t{1} << ((address & 0xFFFFu) >> 10);
      }
      // Steps of 1,024 can miss the last block. From start 1000 they end at 16,360 in block 15,
      // while the picture ends at 16,999 in block 16.
      in_view |= uint64_t{1} << ((last & 0xFFFFu) >> 10);
    }
    changed = (dirty_blocks_ & in_view) != 0;
  }
  if (changed) ++changed_frames_;
  // Must be set before the monitor is called, because scan_blocks reads the picture from
  // shown_start_.
  shown_start_ = start;
  shown_mode_ = mode_;
  dac_dirty_ = false;
  // Marks on hidden memory are dropped too. Bringing it into view later moves the start address or
  // marks everything dirty, and either counts as a change.
  dirty_blocks_ = 0;
  if (monitor_ != nullptr) monitor_->retrace(*this, now);
}

void Vga::scanout(uint8_t* pixels) const {
  // Capturing the pointer by reference lets it advance over the 2,000 calls, so the caller's
  // buffer must hold 64,000 bytes.
  scan_blocks([&pixels](uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3) {
    std::memcpy(pixels, &w0, 8);
    std::memcpy(pixels + 8, &w1, 8);
    std::memcpy(pixels + 16, &w2, 8);
    std::memcpy(pixels + 24, &w3, 8);
    pixels += 32;
  });
}

}  // namespace pc

// Conventional memory: the first megabyte of the address space as plain bytes,
// addressed as segment:offset (linear = segment * 16 + offset). The video
// window at A000h is the VGA's own memory (Vga::write8), not these bytes; DMA
// transfers read these bytes by physical address.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pc {

class Memory {
 public:
  // One megabyte plus the 64 KB that FFFF:FFFF reaches above it.
  static constexpr uint32_t kSize = 0x110000;

  Memory() : bytes_(kSize, 0) {}

  static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return static_cast<uint32_t>(segment) * 16u + offset;
  }
  uint8_t* at(uint16_t segment, uint16_t offset = 0) { return &bytes_[linear(segment, offset)]; }
  const uint8_t* at(uint16_t segment, uint16_t offset = 0) const {
    return &bytes_[linear(segment, offset)];
  }
  uint8_t* physical(uint32_t address) { return &bytes_[address % kSize]; }

  uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
  void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    bytes_[linear(segment, offset)] = value;
  }
  uint16_t read16(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(read8(segment, offset) |
                                 read8(segment, static_cast<uint16_t>(offset + 1)) << 8);
  }
  void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, static_cast<uint8_t>(value));
    write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pc

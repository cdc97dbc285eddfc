// The BIOS mode 13h screen (320 x 200, chain-4): pixel (x, y) is byte
// 320 * y + x of the A000h window, read and written through the VGA as a
// program does.
#pragma once

#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace intro {

inline constexpr int kMode13Width = 320;
inline constexpr int kMode13Height = 200;

class Mode13Screen {
 public:
  explicit Mode13Screen(pc::Machine& machine) : vga_(machine.vga()) {}

  // x 0 to 319, y 0 to 199.
  uint8_t pixel(int x, int y) { return vga_.read8(offset(x, y)); }
  void set_pixel(int x, int y, uint8_t colour) { vga_.write8(offset(x, y), colour); }
  // `pixels` from (x, y) rightward; the row must hold them.
  void write_row(int x, int y, std::span<const uint8_t> pixels);

 private:
  static uint16_t offset(int x, int y) { return static_cast<uint16_t>(kMode13Width * y + x); }

  pc::Vga& vga_;
};

}  // namespace intro

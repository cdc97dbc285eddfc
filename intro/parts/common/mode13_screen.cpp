#include "intro/parts/common/mode13_screen.h"

namespace intro {

void Mode13Screen::write_row(int x, int y, std::span<const uint8_t> pixels) {
  uint16_t at = offset(x, y);
  for (const uint8_t colour : pixels) vga_.write8(at++, colour);
}

}  // namespace intro

/*
 * Writes a run of pixels with one string write at its first pixel.
 */
#include "intro/parts/common/mode13_screen.h"

namespace intro {

void Mode13Screen::write_row(int x, int y, std::span<const uint8_t> pixels) {
  vga_.write_string8(offset(x, y), pixels.data(), static_cast<uint32_t>(pixels.size()));
}

}  // namespace intro

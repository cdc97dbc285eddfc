// DAC loads: the write index to port 3C8h, then red, green and blue (6 bits
// each) to port 3C9h, entry after entry; the DAC moves on to the next entry
// by itself after each blue.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace intro {

inline constexpr int kPaletteBytes = 768;
// 256 entries of red, green and blue.
using Palette = std::array<uint8_t, kPaletteBytes>;

// Writes `rgb` (three bytes an entry) from entry `first` on.
void load_palette(pc::Machine& machine, std::span<const uint8_t> rgb, uint8_t first = 0);

// Writes `rgb` from entry 0 on, each component lowered by `step` and held at
// 0: one step of a fade to black.
void load_faded_palette(pc::Machine& machine, std::span<const uint8_t> rgb, uint8_t step);

}  // namespace intro

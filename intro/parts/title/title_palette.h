// The title's colours (6-bit red, green, blue): the large letters' shading
// ramp from white (2) down to dark blue (14) on the entry pairs 2 to 15 and
// again on 18 to 31, the stars' greys on 32 to 39, black elsewhere except
// 248 (orange) and 255 (white). Entry 0 is the flash colour.
#pragma once

#include <array>
#include <cstdint>

#include "intro/parts/common/palette.h"

namespace intro::title {

using Palette = std::array<uint8_t, kPaletteBytes>;

constexpr Palette make_title_palette() {
  Palette dac{};
  const auto set = [&dac](int entry, uint8_t red, uint8_t green, uint8_t blue) {
    dac[static_cast<std::size_t>(entry) * 3] = red;
    dac[static_cast<std::size_t>(entry) * 3 + 1] = green;
    dac[static_cast<std::size_t>(entry) * 3 + 2] = blue;
  };
  constexpr std::array<std::array<uint8_t, 3>, 7> kRamp = {{
      {60, 60, 60},
      {52, 52, 60},
      {44, 44, 56},
      {36, 36, 56},
      {28, 28, 52},
      {20, 20, 44},
      {12, 12, 40},
  }};
  for (int step = 0; step < 7; ++step) {
    const auto& [red, green, blue] = kRamp[static_cast<std::size_t>(step)];
    for (const int base : {2, 18}) {
      set(base + 2 * step, red, green, blue);
      // The odd entry of the pair, except 15 (black); 16 and 31 take the
      // darkest shade instead.
      if (base + 2 * step + 1 != 15) set(base + 2 * step + 1, red, green, blue);
    }
  }
  set(16, 12, 12, 40);
  set(31, 12, 12, 40);
  constexpr std::array<uint8_t, 8> kGreys = {8, 16, 24, 32, 40, 48, 56, 63};
  for (int i = 0; i < 8; ++i) {
    const uint8_t grey = kGreys[static_cast<std::size_t>(i)];
    set(32 + i, grey, grey, grey);
  }
  set(248, 63, 22, 3);
  set(255, 63, 63, 63);
  return dac;
}

inline constexpr Palette kTitlePalette = make_title_palette();

}  // namespace intro::title

// The large letters' colours (6-bit red, green, blue), as the title and the
// credits load them: the shading ramp from white (2) down to dark blue (14)
// on the entry pairs 2 to 15 and again on 18 to 31 (15 black, 16 and 31 the
// darkest shade), 248 orange and 255 white; black elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "intro/parts/common/palette.h"

namespace intro {

constexpr void set_colour(Palette& dac, int entry, uint8_t red, uint8_t green, uint8_t blue) {
  dac[static_cast<std::size_t>(entry) * 3] = red;
  dac[static_cast<std::size_t>(entry) * 3 + 1] = green;
  dac[static_cast<std::size_t>(entry) * 3 + 2] = blue;
}

constexpr Palette large_font_palette() {
  Palette dac{};
  constexpr std::array<std::array<uint8_t, 3>, 7> kRamp = {{
      {60, 60, 60},
      {52, 52, 60},
      {44, 44, 56},
      {36, 36, 56},
      {28, 28, 52},
      {20, 20, 44},
      {12, 12, 40},
  }};
  for (int shade = 0; shade < 7; ++shade) {
    const auto& [red, green, blue] = kRamp[static_cast<std::size_t>(shade)];
    const int even = 2 + 2 * shade;
    // The darkest shade's second entry is 16, not 15.
    const int odd = shade == 6 ? 16 : even + 1;
    for (const int entry : {even, odd, even + 16, even + 17})
      set_colour(dac, entry, red, green, blue);
  }
  set_colour(dac, 248, 63, 22, 3);
  set_colour(dac, 255, 63, 63, 63);
  return dac;
}

}  // namespace intro

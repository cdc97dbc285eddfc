// The title's colours: the large letters' (entry 0 the flash colour) and the
// stars' greys on 32 to 39.
#pragma once

#include <array>
#include <cstdint>

#include "intro/parts/common/large_font_palette.h"

namespace intro::title {

constexpr Palette make_title_palette() {
  Palette dac = large_font_palette();
  constexpr std::array<uint8_t, 8> kGreys = {8, 16, 24, 32, 40, 48, 56, 63};
  for (int i = 0; i < 8; ++i) {
    const uint8_t grey = kGreys[static_cast<std::size_t>(i)];
    set_colour(dac, 32 + i, grey, grey, grey);
  }
  return dac;
}

inline constexpr Palette kTitlePalette = make_title_palette();

}  // namespace intro::title

// Pictures as PNG streams (libpng, 8 bits a sample): the captures' frames and
// the tools' previews.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace frontend {

enum class PngColours {
  kPalette,  // a byte a pixel, an entry of the palette
  kRgb,      // three bytes a pixel: red, green, blue
};

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  PngColours colours = PngColours::kRgb;
  // kPalette only: 1 to 256 entries of red, green, blue.
  std::span<const std::array<uint8_t, 3>> palette;
  // `height` rows, each `width` pixels.
  std::span<const uint8_t* const> rows;
};

// Writes `image` to `out`; false with the reason in `error` when libpng
// fails or the image is not one (no rows of its height, no palette).
bool encode_png(std::FILE* out, const PngImage& image, std::string& error);

}  // namespace frontend

#include "intro/parts/tunnel/tunnel_palette.h"

namespace intro::tunnel {

namespace {

constexpr int kBands = 10;
constexpr int kBandSize = 16;

// Blue of the 16 entries of each band, red and green 0; entry k colours the
// quad between ring points k and k + 1. The 0s of the first band are colours
// 8 and 9, a light highlight of their own (kHighlight).
constexpr std::array<std::array<uint8_t, kBandSize>, kBands> kBandBlues = {{
    {44, 40, 37, 34, 31, 35, 39, 0, 0, 43, 39, 35, 31, 36, 41, 45},
    {39, 35, 32, 29, 26, 30, 34, 38, 42, 38, 34, 30, 26, 31, 36, 42},
    {34, 30, 27, 24, 21, 25, 29, 33, 37, 33, 29, 25, 21, 26, 31, 37},
    {29, 25, 22, 19, 16, 20, 24, 28, 32, 28, 24, 20, 16, 21, 26, 32},
    {24, 20, 17, 14, 11, 15, 19, 23, 27, 23, 19, 15, 11, 15, 19, 23},
    {19, 15, 12, 9, 6, 10, 14, 18, 22, 23, 17, 11, 6, 13, 20, 27},
    {24, 20, 17, 14, 11, 15, 19, 23, 27, 23, 19, 15, 11, 16, 21, 27},
    {29, 25, 22, 19, 16, 20, 24, 28, 32, 28, 24, 20, 16, 21, 26, 32},
    {34, 30, 27, 24, 21, 25, 29, 33, 37, 33, 29, 25, 21, 26, 31, 37},
    {39, 35, 32, 29, 26, 30, 34, 38, 42, 38, 34, 30, 26, 31, 36, 42},
}};
constexpr std::array<uint8_t, 3> kHighlight = {14, 41, 63};
constexpr std::array<int, 2> kHighlightColours = {8, 9};
constexpr int kWhiteColour = 255;

constexpr Palette make_palette() {
  Palette rgb{};
  for (int band = 0; band < kBands; ++band) {
    for (int k = 0; k < kBandSize; ++k) {
      const int colour = 1 + kBandSize * band + k;
      rgb[3 * colour + 2] = kBandBlues[band][k];
    }
  }
  for (const int colour : kHighlightColours) {
    for (int c = 0; c < 3; ++c) rgb[3 * colour + c] = kHighlight[c];
  }
  for (int c = 0; c < 3; ++c) rgb[3 * kWhiteColour + c] = 63;
  return rgb;
}

constexpr Palette kPalette = make_palette();

}  // namespace

const Palette& tunnel_palette() { return kPalette; }

}  // namespace intro::tunnel

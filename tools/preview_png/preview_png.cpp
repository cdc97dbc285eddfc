/*
 * Gives the previews a plain RGB buffer to paint in and encodes it as a PNG. Drawing goes through
 * set(), which clips, so callers may pass points beyond the edges.
 */
#include "tools/preview_png/preview_png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/png/png_encoder.h"

namespace preview {

void RgbImage::set(int x, int y, std::array<uint8_t, 3> colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::copy(colour.begin(), colour.end(), rgb.begin() + (y * width + x) * 3);
}

// Here x and y count picture pixels, not points; `dac` must reach at least to byte index * 3 + 2.
void RgbImage::set_indexed(int x, int y, int scale, uint8_t index, std::span<const uint8_t> dac) {
  const std::size_t at = static_cast<std::size_t>(index) * 3;
  const std::array<uint8_t, 3> colour = eight_bit({dac[at], dac[at + 1], dac[at + 2]});
  for (int dy = 0; dy < scale; ++dy) {
    for (int dx = 0; dx < scale; ++dx) set(x * scale + dx, y * scale + dy, colour);
  }
}

// Adding 31 before dividing by 63 rounds to the nearest value: 63 gives 255 and 32 gives 130,
// where plain division would give 129.
std::array<uint8_t, 3> eight_bit(const std::array<uint8_t, 3>& six_bit) {
  return {static_cast<uint8_t>((six_bit[0] * 255 + 31) / 63),
          static_cast<uint8_t>((six_bit[1] * 255 + 31) / 63),
          static_cast<uint8_t>((six_bit[2] * 255 + 31) / 63)};
}

void draw_line(RgbImage& image, double x0, double y0, double x1, double y1,
               std::array<uint8_t, 3> colour) {
  // One step more than the longer side leaves no gaps, and keeps the division below from being by
  // zero when both ends coincide.
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    image.set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
              static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
  }
}

bool write_png(const std::string& path, const RgbImage& image) {
  // The rows point into image.rgb without copying, so the image must stay unchanged until encoding
  // ends.
  std::vector<const uint8_t*> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;
  }
  const frontend::PngImage png{.width = static_cast<uint32_t>(image.width),
                               .height = static_cast<uint32_t>(image.height),
                               .colours = frontend::PngColours::kRgb,
                               .palette = {},
                               .rows = rows};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string error;
  const bool encoded = frontend::encode_png(file, png, error);
  if (!encoded) std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
  // fclose comes first so that the file is closed even after a failed encoding; a failure while
  // flushing also counts.
  return std::fclose(file) == 0 && encoded;
}

}  // namespace preview

/*
 * Draws into a plain RGB buffer and saves it through libpng. All drawing ends in RgbImage::set,
 * which drops points outside the picture, so lines and blocks may run over the edge. The buffer
 * holds three bytes a point with no padding between rows, the layout write_png relies on when it
 * hands rows to libpng.
 */
#include "tools/preview_png/preview_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace preview {

void RgbImage::set(int x, int y, std::array<uint8_t, 3> colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::copy(colour.begin(), colour.end(), rgb.begin() + (y * width + x) * 3);
}

void RgbImage::set_indexed(int x, int y, int scale, uint8_t index, std::span<const uint8_t> dac) {
  const std::size_t at = static_cast<std::size_t>(index) * 3;
  const std::array<uint8_t, 3> colour = eight_bit({dac[at], dac[at + 1], dac[at + 2]});
  for (int dy = 0; dy < scale; ++dy) {
    for (int dx = 0; dx < scale; ++dx) set(x * scale + dx, y * scale + dy, colour);
  }
}

std::array<uint8_t, 3> eight_bit(const std::array<uint8_t, 3>& six_bit) {
  // Adding 31, half the divisor, rounds to the nearest value: 0 stays 0, 32 becomes 130 and 63
  // becomes 255.
  return {static_cast<uint8_t>((six_bit[0] * 255 + 31) / 63),
          static_cast<uint8_t>((six_bit[1] * 255 + 31) / 63),
          static_cast<uint8_t>((six_bit[2] * 255 + 31) / 63)};
}

void draw_line(RgbImage& image, double x0, double y0, double x1, double y1,
               std::array<uint8_t, 3> colour) {
  // Steps follow the longer axis, so the line has no gaps; the extra one keeps the division below
  // from being by zero when both ends coincide.
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    image.set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
              static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
  }
}

bool write_png(const std::string& path, const RgbImage& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, so this branch cleans up
  // for every failing call below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y * image.width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may only reach the disk on closing, so a failure here counts as a failed write.
  return std::fclose(file) == 0;
}

}  // namespace preview

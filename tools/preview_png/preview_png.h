// An RGB picture for the data tools' previews, and writing it as a PNG file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace preview {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w * h * 3), 0) {}
  // Points outside the picture are ignored.
  void set(int x, int y, std::array<uint8_t, 3> colour);
  // A block of `scale` x `scale` points for the pixel (x, y) of an indexed
  // picture, its colour entry `index` in `dac` (6-bit components, three an
  // entry).
  void set_indexed(int x, int y, int scale, uint8_t index, std::span<const uint8_t> dac);
};

// A 6-bit DAC colour (0 to 63 a component) as an 8-bit one.
std::array<uint8_t, 3> eight_bit(const std::array<uint8_t, 3>& six_bit);

// A straight line of points from (x0, y0) to (x1, y1), ends included.
void draw_line(RgbImage& image, double x0, double y0, double x1, double y1,
               std::array<uint8_t, 3> colour);

// False when the file cannot be written.
bool write_png(const std::string& path, const RgbImage& image);

}  // namespace preview

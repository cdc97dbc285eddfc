// Writes the sine and cosine tables: 361 signed 16-bit little-endian entries
// each, for whole degrees 0 to 360, 2048 times the sine (then the cosine) of
// the angle truncated toward zero, except that the full scale is stored one
// unit short: 2048 and -2048 (sine 90 and 270, cosine 0, 180 and 360) are
// stored as 2047 and -2047. The maze's bounce relies on it (sine 90 >> 7 is
// 15, its first offset -5), and so does every cos >> 4 that must fit in a
// signed byte. Usage: make_trig_tables OUTPUT
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "tools/tool_files/tool_files.h"

namespace {

// 2048 * f(degrees) truncated toward zero. Where the exact value is a whole
// number (sin 30 = 0.5, sin 180 = 0), the floating-point result may lie just
// below it; it is taken as that whole number rather than truncated past it.
int16_t scaled_truncated(double value) {
  const double scaled = 2048.0 * value;
  const double nearest = std::round(scaled);
  if (std::fabs(scaled - nearest) < 1e-9) return static_cast<int16_t>(nearest);
  return static_cast<int16_t>(std::trunc(scaled));
}

constexpr int16_t kFullScale = 2047;

int16_t stored_entry(double value) {
  return std::clamp<int16_t>(scaled_truncated(value), -kFullScale, kFullScale);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_trig_tables OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  for (int table = 0; table < 2; ++table) {
    for (int degrees = 0; degrees <= 360; ++degrees) {
      const double radians = degrees * std::numbers::pi / 180.0;
      const int16_t entry = stored_entry(table == 0 ? std::sin(radians) : std::cos(radians));
      bytes.push_back(static_cast<uint8_t>(entry & 0xFF));
      bytes.push_back(static_cast<uint8_t>((entry >> 8) & 0xFF));
    }
  }
  return tool_files::write_bytes("make_trig_tables", argv[1], bytes) ? 0 : 1;
}

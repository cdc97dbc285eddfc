/*
 * Places the picture in a window according to the scaling mode. Each mode but stretch picks a size
 * and has centred split the space left over. Integer scaling falls back to the aspect fit when the
 * window is smaller than the picture in either direction.
 */
#include "frontend/session/picture_area.h"

#include <cstdlib>

#include "frontend/session/frame.h"

namespace frontend {

namespace {

constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;

Area centred(int window_width, int window_height, int width, int height) {
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

Area aspect_area(int window_width, int window_height) {
  // Compares the ratios by cross-multiplying, which avoids rounding. A 1920 x 1080 window is wider
  // than 4:3, so the height limits: 1440 x 1080, with x at 240.
  if (window_width * kAspectHeight > window_height * kAspectWidth) {
    return centred(window_width, window_height, window_height * kAspectWidth / kAspectHeight,
                   window_height);
  }
  return centred(window_width, window_height, window_width,
                 window_width * kAspectHeight / kAspectWidth);
}

Area integer_area(int window_width, int window_height) {
  const int height_factor = window_height / Frame::kHeight;
  const int widest = window_width / Frame::kWidth;
  if (height_factor == 0 || widest == 0) return aspect_area(window_width, window_height);
  // 4:3 needs width factor / height factor = (4 x 200) / (3 x 320) = 5 / 6.
  const auto aspect_error = [height_factor](int width_factor) {
    // Zero at exactly 4:3, as with factors 5 and 6.
    return std::abs(6 * width_factor - 5 * height_factor);
  };
  int width_factor = 1;
  for (int candidate = 2; candidate <= widest; ++candidate) {
    // Strictly less, so a tie keeps the smaller factor: at height factor 3, widths 2 and 3 both
    // miss by 3, and 2 stays.
    if (aspect_error(candidate) < aspect_error(width_factor)) width_factor = candidate;
  }
  return centred(window_width, window_height, Frame::kWidth * width_factor,
                 Frame::kHeight * height_factor);
}

}  // namespace

std::optional<Scaling> parse_scaling(std::string_view name) {
  if (name == "aspect") return Scaling::kAspect;
  if (name == "integer") return Scaling::kInteger;
  if (name == "stretch") return Scaling::kStretch;
  return std::nullopt;
}

Area picture_area(int window_width, int window_height, Scaling scaling) {
  switch (scaling) {
    case Scaling::kInteger: return integer_area(window_width, window_height);
    case Scaling::kStretch: return {0, 0, window_width, window_height};
    case Scaling::kAspect: break;
  }
  return aspect_area(window_width, window_height);
}

}  // namespace frontend

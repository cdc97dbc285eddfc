// Where the 320 x 200 picture goes in a window of a given size.
#pragma once

#include <optional>
#include <string_view>

namespace frontend {

enum class Scaling {
  // The 4:3 of a VGA monitor, as large as fits, letterboxed.
  kAspect,
  // Whole-number factors for width and height: the largest height factor
  // that fits, with the width factor that fits nearest to 4:3 beside it
  // (4 x 5, 1280 x 1000, in a window of 1080 lines); centred.
  kInteger,
  // The whole window.
  kStretch,
};

std::optional<Scaling> parse_scaling(std::string_view name);

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

Area picture_area(int window_width, int window_height, Scaling scaling);

}  // namespace frontend

// Looks at the maze headless, for designing it:
//   maze_preview pictures OUT.png            both pictures, three times their
//                                            size, and the palette's bands
//   maze_preview map OUT.png                 top view of the walls and flight
//   maze_preview show OUT.png FIRST EVERY N  the real part on the machine with
//                                            50 Hz ticks: N shown frames from
//                                            retrace FIRST on, every EVERY-th

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "intro/data/maze_data.h"
#include "intro/parts/maze/maze.h"
#include "tools/maze/maze_design.h"
#include "tools/maze/maze_pictures.h"
#include "tools/maze/maze_run.h"
#include "tools/preview_png/part_show.h"
#include "tools/preview_png/preview_png.h"

namespace {

using Colour = std::array<uint8_t, 3>;

using Image = preview::RgbImage;
using preview::write_png;

int pictures_mode(const char* out) {
  constexpr int kScale = 3;
  constexpr int kSide = maze_tool::kSide;
  // With kSide at 150 the sheet is 930 x 672 points: two pictures of 450 with 10-point margins,
  // then 16 palette rows of 12.
  Image image(2 * kSide * kScale + 30, kSide * kScale + 20 + 16 * 12 + 10);
  // Both pictures are drawn through this one palette, so picture 1's entry 0, used at its four
  // groove corners, comes out black instead of the {8, 8, 10} of picture1_palette().
  const maze_tool::Palette palette = maze_tool::maze_palette();
  for (int picture = 1; picture <= 2; ++picture) {
    const std::vector<uint8_t> pixels =
        picture == 1 ? maze_tool::picture1_pixels() : maze_tool::picture2_pixels();
    const int left = 10 + (picture - 1) * (kSide * kScale + 10);
    for (int y = 0; y < kSide * kScale; ++y) {
      for (int x = 0; x < kSide * kScale; ++x) {
        // Dividing by kScale repeats a picture pixel over 3 x 3 points: y = 7, x = 4 reads row 2,
        // column 1, which is index 301.
        const uint8_t index = pixels[static_cast<std::size_t>(y / kScale * kSide + x / kScale)];
        image.set(left + x, 10 + y, preview::eight_bit(palette[index]));
      }
    }
  }
  // The palette: 16 rows of 16 entries.
  for (int entry = 0; entry < 256; ++entry) {
    const int x0 = 10 + entry % 16 * 24, y0 = kSide * kScale + 20 + entry / 16 * 12;
    // Filling 23 x 11 of a 24 x 12 cell leaves a black line between neighbours, so that bands of
    // nearly equal colour can be told apart.
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 23; ++x) image.set(x0 + x, y0 + y, preview::eight_bit(palette[entry]));
  }
  return write_png(out, image) ? 0 : 1;
}

int map_mode(const char* out) {
  const maze_tool::Layout layout = maze_tool::build_layout();
  const maze_tool::Script script = maze_tool::build_script();
  // Two maze units a pixel, north (negative Y) up.
  Image image(1000, 540);
  // The shift puts the grid's west edge, -1240, at column 10 and its east edge, 680, at 970.
  const auto px = [](double x) { return (x + 1260) / 2; };
  const auto py = [](double y) { return (y + 460) / 2; };
  for (int x = -1240; x <= 680; x += 40)
    preview::draw_line(image, px(x), py(-440), px(x), py(560), {24, 24, 24});
  for (int y = -440; y <= 560; y += 40)
    preview::draw_line(image, px(-1240), py(y), px(680), py(y), {24, 24, 24});
  for (std::size_t i = 0; i < layout.walls.size(); ++i) {
    const auto& wall = layout.walls[i];
    const Colour colour = layout.pictures[i] == 1 ? Colour{230, 220, 160} : Colour{90, 200, 230};
    // The top corners A and B are enough here, since from above the bottom corners lie under them.
    preview::draw_line(image, px(layout.x[wall[0]]), py(layout.y[wall[0]]), px(layout.x[wall[1]]),
                       py(layout.y[wall[1]]), colour);
  }
  for (std::size_t i = 0; i < script.heading.size(); ++i) {
    // The script holds positions negated and in eighths of a unit: an x_offset of 800 means x =
    // -100, drawn at column 580.
    const double x = -script.x_offset[i] / 8.0, y = -script.y_offset[i] / 8.0;
    // Red climbs from 80 at the first entry to 254 at the last, which shows the direction of
    // flight. Multiplying comes first because i / size alone is 0 in integers.
    const auto shade = static_cast<uint8_t>(80 + 175 * i / script.heading.size());
    image.set(static_cast<int>(px(x)), static_cast<int>(py(y)), {shade, 40, 40});
    if (i % 100 == 0) {
      // Headings are in degrees, and 90 points down the image because Y grows downward.
      const double h = script.heading[i] * 3.14159265358979 / 180;
      preview::draw_line(image, px(x), py(y), px(x + 16 * std::cos(h)), py(y + 16 * std::sin(h)),
                         {255, 0, 255});
    }
  }
  return write_png(out, image) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // With fewer than two arguments the mode stays empty and control falls through to the usage
  // text.
  const std::string_view mode = argc > 2 ? argv[1] : "";
  if (mode == "pictures" && argc == 3) return pictures_mode(argv[2]);
  if (mode == "map" && argc == 3) return map_mode(argv[2]);
  if (mode == "show" && argc == 6)
    return preview::show_part(argv[2], {std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5])},
                              intro::maze::make_part, maze_tool::as_after_the_city);
  std::fprintf(stderr,
               "usage: maze_preview pictures OUT.png | map OUT.png | show OUT.png FIRST EVERY N\n");
  return 2;
}

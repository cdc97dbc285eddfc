// Looks at the city headless, for designing it:
//   city_preview map OUT.png                 top view of the design and flight
//   city_preview sheet OUT.png STEP...       frames of the design at path steps,
//                                            four to a row
//   city_preview show OUT.png FIRST EVERY N  the real part on the machine with
//                                            50 Hz ticks: N shown frames from
//                                            retrace FIRST on, every EVERY-th

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "intro/parts/city/city.h"
#include "machine/testing/scripted_host.h"
#include "tools/city/city_design.h"
#include "tools/preview_png/part_show.h"
#include "tools/preview_png/preview_png.h"

namespace {

using Image = preview::RgbImage;
using preview::write_png;

// Reads the DAC as it stands at the call, so a frame's pixels have to be converted before another
// frame can change the palette.
std::array<uint8_t, 3> dac_rgb(const pc::Vga& vga, uint8_t index) {
  return preview::eight_bit(vga.dac()[index]);
}

int map_mode(const char* out) {
  const intro::CityScene scene = city_tool::build_scene(city_tool::city_design());
  const intro::CityPath path = city_tool::build_path();
  // Two world units a pixel, north up.
  Image image(820, 800);
  // Maps x from -800 to 840 onto columns 0 to 820 and z from 520 down to -1080 onto rows 0 to 800.
  // The z axis is flipped because picture rows count downwards: z = 520 lands on row 0.
  const auto px = [](double x) { return (x + 800) / 2; };
  const auto pz = [](double z) { return (520 - z) / 2; };
  for (int x = -800; x <= 800; x += 100)
    preview::draw_line(image, px(x), pz(520), px(x), pz(-1080), {30, 30, 30});
  for (int z = -1000; z <= 500; z += 100)
    preview::draw_line(image, px(-800), pz(z), px(840), pz(z), {30, 30, 30});
  for (const intro::CityFace& face : scene.faces) {
    // Only the edge between the first two corners is drawn; the other corners play no part in the
    // map.
    const intro::CityPoint a = scene.points[face.corners[0]];
    const intro::CityPoint b = scene.points[face.corners[1]];
    std::array<uint8_t, 3> colour = {0, 200, 200};
    // Later tests override earlier ones: a face of colour 0 is red whether or not its first corner
    // lies at kGroundY.
    if (a.y != city_tool::kGroundY) colour = {255, 255, 255};
    if (face.colour == 0) colour = {255, 0, 0};
    if (face.colour == 7 || face.colour == 8) colour = {160, 160, 160};
    preview::draw_line(image, px(a.x), pz(a.z), px(b.x), pz(b.z), colour);
    // A tick on the outside of each face.
    const double mx = (a.x + b.x) / 2.0, mz = (a.z + b.z) / 2.0;
    // (-ez, ex) is the edge turned a quarter, scaled to 8 units or 4 pixels. An edge running east
    // gets its tick to the north, so the order of the corners decides which side counts as
    // outside.
    const double ex = b.x - a.x, ez = b.z - a.z, length = std::hypot(ex, ez);
    preview::draw_line(image, px(mx), pz(mz), px(mx - ez / length * 8), pz(mz + ex / length * 8),
                       colour);
  }
  for (int step = 0; step < intro::kCityPathSteps; ++step) {
    const city_tool::WorldPosition p = city_tool::camera_position(path, step);
    // Brightens along the flight from 80 at the first step and stays below 255, so the value fits
    // a byte.
    const uint8_t shade = static_cast<uint8_t>(80 + 175 * step / intro::kCityPathSteps);
    image.set(static_cast<int>(px(p.x)), static_cast<int>(pz(p.z)), {shade, shade, 0});
    if (step % 100 == 0) {
      // Headings are in degrees from north towards east: 0 points to +z, 90 to +x.
      const double h = path.heading[step] * 3.14159265 / 180;
      preview::draw_line(image, px(p.x), pz(p.z), px(p.x + 20 * std::sin(h)),
                         pz(p.z + 20 * std::cos(h)), {255, 0, 255});
    }
  }
  return write_png(out, image) ? 0 : 1;
}

// Needs at least one step, since the column count divides below; main only calls it with one or
// more.
int sheet_mode(const char* out, const std::vector<int>& steps) {
  static const intro::CityScene scene = city_tool::build_scene(city_tool::city_design());
  const intro::CityPath path = city_tool::build_path();
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  const std::unique_ptr<intro::city::Frames> frames = intro::city::make_frames(machine, scene);
  const int columns = std::min<int>(4, static_cast<int>(steps.size()));
  // Rounds up so that a partly filled last row gets its space: 5 steps make 4 columns and (5 + 3)
  // / 4 = 2 rows.
  const int rows = (static_cast<int>(steps.size()) + columns - 1) / columns;
  Image image(columns * 324, rows * 154);
  std::vector<uint8_t> pixels(320 * 200);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // A step outside the path shows its first or last position instead of reading past the arrays.
    const auto s = static_cast<std::size_t>(std::clamp(steps[i], 0, intro::kCityPathSteps - 1));
    const uint16_t page =
        frames->show({path.translation_x[s], path.translation_z[s], path.heading[s], path.tilt[s]});
    // Pixels are spread over four planes, 80 bytes a row in each: x = 5, y = 1 is in plane 1 at
    // page + 81.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        pixels[y * 320 + x] =
            machine.vga().plane_byte(x & 3, static_cast<uint16_t>(page + 80 * y + x / 4));
      }
    }
    // The viewport and its frame lines only.
    const int left = static_cast<int>(i) % columns * 324, top = static_cast<int>(i) / columns * 154;
    // Rows 23 to 175 are 153 lines, which leaves each 324 x 154 cell a gap of 4 pixels at the
    // right and 1 below.
    for (int y = 23; y <= 175; ++y) {
      for (int x = 0; x < 320; ++x)
        image.set(left + x, top + y - 23, dac_rgb(machine.vga(), pixels[y * 320 + x]));
    }
  }
  return write_png(out, image) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 2 ? argv[1] : "";
  if (mode == "map" && argc == 3) return map_mode(argv[2]);
  if (mode == "sheet" && argc > 3) {
    std::vector<int> steps;
    // Text that is not a number becomes step 0.
    for (int i = 3; i < argc; ++i) steps.push_back(std::atoi(argv[i]));
    return sheet_mode(argv[2], steps);
  }
  if (mode == "show" && argc == 6)
    return preview::show_part(argv[2], {std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5])},
                              intro::city::make_part);
  std::fprintf(
      stderr,
      "usage: city_preview map OUT.png | sheet OUT.png STEP... | show OUT.png FIRST EVERY N\n");
  return 2;
}

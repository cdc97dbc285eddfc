// Figures of the maze as a viewer sees it, taken from the real part on the
// machine with 50 Hz ticks: of the pictures taken every 0.25 s of virtual
// time, the median luminance of the wall pixels in the view window (every
// colour but the clear colours 16 and 1) and of the whole window, with the
// 6-bit DAC values weighted 0.2126 R + 0.7152 G + 0.0722 B over 63, and the
// share of wall pixels in each distance band.
//   maze_figures [SHEET.png [EVERY [SCALE]]]
// SHEET is a contact sheet of every EVERY-th picture taken (default 8: one
// every two seconds), each pixel SCALE x SCALE points (default 3).

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/maze/maze_run.h"
#include "tools/preview_png/preview_png.h"
#include "tools/preview_png/shown_pictures.h"
#include "tools/preview_png/timed_samples.h"

namespace {

constexpr int kWidth = 320;
// The open window: rows 25 to 174, pixels 32 to 287.
constexpr int kTop = 25, kBottom = 174, kLeft = 32, kRight = 287;
constexpr uint8_t kUpperClear = 16, kLowerClear = 1;

double luminance(const std::array<uint8_t, 3>& rgb) {
  return (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 63;
}

double median(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 4) {
    std::fprintf(stderr, "usage: maze_figures [SHEET.png [EVERY [SCALE]]]\n");
    return 2;
  }
  preview::TimedSampler sampler(pc::kPicosPerSecond / 4);
  maze_tool::run_maze(sampler);

  std::vector<double> wall, window, frame_medians;
  std::array<long, 16> by_band{};
  for (const preview::ShownPicture& picture : sampler.pictures) {
    std::vector<double> frame_wall;
    for (int y = kTop; y <= kBottom; ++y) {
      for (int x = kLeft; x <= kRight; ++x) {
        const uint8_t colour = picture.pixels[static_cast<std::size_t>(y * kWidth + x)];
        const double value = luminance(picture.dac[colour]);
        window.push_back(value);
        if (colour == kUpperClear || colour == kLowerClear) continue;
        frame_wall.push_back(value);
        ++by_band[colour / 16];
      }
    }
    wall.insert(wall.end(), frame_wall.begin(), frame_wall.end());
    if (!frame_wall.empty()) frame_medians.push_back(median(frame_wall));
  }
  const std::size_t wall_pixels = wall.size();
  std::printf(
      "%zu pictures every 0.25 s: median luminance of the wall pixels %.1f%%, of the "
      "window %.1f%%; the frames' own medians from %.1f%% to %.1f%%, their median %.1f%%\n",
      sampler.pictures.size(), 100 * median(wall), 100 * median(window),
      frame_medians.empty() ? 0.0
                            : 100 * *std::min_element(frame_medians.begin(), frame_medians.end()),
      frame_medians.empty() ? 0.0
                            : 100 * *std::max_element(frame_medians.begin(), frame_medians.end()),
      100 * median(frame_medians));
  std::printf("wall pixels by distance band (0 nearest):");
  for (int band = 0; band < 8; ++band) {
    const long count = by_band[band] + by_band[band + 8];
    std::printf(" %d: %.0f%%", band,
                100.0 * static_cast<double>(count) / static_cast<double>(wall_pixels));
  }
  std::printf("\n");

  if (argc >= 2) {
    const int every = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 8;
    const int scale = argc == 4 ? std::clamp(std::atoi(argv[3]), 1, 8) : 3;
    std::vector<preview::ShownPicture> chosen;
    for (std::size_t i = 0; i < sampler.pictures.size(); i += static_cast<std::size_t>(every))
      chosen.push_back(sampler.pictures[i]);
    if (!preview::write_png(argv[1], preview::contact_sheet(chosen, scale))) {
      std::fprintf(stderr, "maze_figures: cannot write %s\n", argv[1]);
      return 1;
    }
  }
  return 0;
}

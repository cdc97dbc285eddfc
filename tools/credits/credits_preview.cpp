// Looks at the credits as the show plays them, for proofreading the text:
//   credits_preview OUT.png [EVERY]
// runs the real part with the stored text on the machine with 50 Hz ticks
// and puts every EVERY-th frame (default 72: three lines of text, a column
// full) into one picture, four frames to a row.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro/parts/credits/credits_part.h"
#include "intro/show/testing/part_harness.h"
#include "tools/preview_png/preview_png.h"

namespace {

constexpr int kColumns = 4;
constexpr int kGap = 4;

}  // namespace

int main(int argc, char** argv) {
  const int every = argc == 3 ? std::atoi(argv[2]) : 72;
  if ((argc != 2 && argc != 3) || every <= 0) {
    std::fprintf(stderr, "usage: credits_preview OUT.png [EVERY]\n");
    return 2;
  }
  intro::testing::PartHarness harness;
  intro::credits::Credits credits(harness.context(), intro::large_font(), intro::credits_text(),
                                  intro::wave_table());
  harness.start_ticks();
  credits.start_up();
  std::vector<std::vector<uint8_t>> frames;
  for (int frame = 1;; ++frame) {
    const bool more = credits.frame();
    if (frame % every == 0 || !more) {
      frames.emplace_back(320 * 200);
      harness.machine.vga().scanout(frames.back().data());
    }
    if (!more) break;
  }
  const int rows = (static_cast<int>(frames.size()) + kColumns - 1) / kColumns;
  preview::RgbImage image(kColumns * (320 + kGap), rows * (200 + kGap));
  std::vector<uint8_t> rgb;
  for (const auto& entry : harness.machine.vga().dac())
    rgb.insert(rgb.end(), entry.begin(), entry.end());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int left = static_cast<int>(i) % kColumns * (320 + kGap);
    const int top = static_cast<int>(i) / kColumns * (200 + kGap);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        image.set_indexed(left + x, top + y, 1, frames[i][static_cast<std::size_t>(y * 320 + x)],
                          rgb);
      }
    }
  }
  if (!preview::write_png(argv[1], image)) {
    std::fprintf(stderr, "credits_preview: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

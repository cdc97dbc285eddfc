// Looks at the credits as the show plays them, for proofreading the text:
//   credits_preview OUT.png [EVERY]
// runs the real part with the stored text on the machine with 50 Hz ticks
// and puts every EVERY-th frame (default 72: three lines of text, a column
// full) into one picture, four frames to a row.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "intro/parts/credits/credits.h"
#include "intro/show/testing/part_harness.h"
#include "tools/preview_png/preview_png.h"
#include "tools/preview_png/shown_pictures.h"

int main(int argc, char** argv) {
  const int every = argc == 3 ? std::atoi(argv[2]) : 72;
  if ((argc != 2 && argc != 3) || every <= 0) {
    std::fprintf(stderr, "usage: credits_preview OUT.png [EVERY]\n");
    return 2;
  }
  intro::testing::PartHarness harness;
  harness.start_ticks();
  const std::unique_ptr<intro::credits::Frames> credits =
      intro::credits::make_frames(harness.context());
  std::vector<preview::ShownPicture> pictures;
  for (int frame = 1;; ++frame) {
    const bool more = credits->frame();
    if (frame % every == 0 || !more)
      pictures.push_back(preview::shown_picture(harness.machine.vga()));
    if (!more) break;
  }
  const preview::RgbImage image = preview::contact_sheet(pictures);
  if (!preview::write_png(argv[1], image)) {
    std::fprintf(stderr, "credits_preview: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

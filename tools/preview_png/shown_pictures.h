// Pictures of the emulated screen for the previews of the parts: taken as
// the monitor shows them and laid out side by side in one sheet.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/vga.h"
#include "tools/preview_png/preview_png.h"

namespace preview {

// The 320 x 200 colour indices shown and the DAC as it was then.
struct ShownPicture {
  std::vector<uint8_t> pixels;
  std::array<std::array<uint8_t, 3>, 256> dac;
};

ShownPicture shown_picture(const pc::Vga& vga);

// Keeps the picture of every `every`-th retrace from retrace `first` on, at
// most `count` of them.
struct RetraceRecorder : pc::Vga::Monitor {
  long first = 0;
  long every = 1;
  long count = 1;
  long seen = 0;
  std::vector<ShownPicture> pictures;
  void retrace(const pc::Vga& vga, pc::Picos) override;
};

// The pictures four to a row, 4 points apart, each in its own colours and
// each pixel a block of `scale` x `scale` points.
RgbImage contact_sheet(const std::vector<ShownPicture>& pictures, int scale = 1);

}  // namespace preview

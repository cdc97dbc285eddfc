// Pictures of the emulated screen taken at fixed steps of virtual time, the
// way a viewer glancing at the show every so often sees it, for the figures
// that the data tools print about a part.
#pragma once

#include <vector>

#include "machine/time.h"
#include "machine/vga.h"
#include "tools/preview_png/shown_pictures.h"

namespace preview {

// Keeps the picture of the first retrace at or after each multiple of
// `every` past the first retrace seen (that one itself is not kept: it is
// the part's first frame, still opening).
struct TimedSampler : pc::Vga::Monitor {
  explicit TimedSampler(pc::Picos step) : every(step) {}
  pc::Picos every;
  pc::Picos next = -1;
  std::vector<ShownPicture> pictures;
  void retrace(const pc::Vga& vga, pc::Picos now) override;
};

}  // namespace preview

/*
 * Keeps a picture once `next` falls due, then moves `next` past `now`, skipping missed steps.
 */
#include "tools/preview_png/timed_samples.h"

namespace preview {

void TimedSampler::retrace(const pc::Vga& vga, pc::Picos now) {
  if (next < 0) {
    next = now + every;
    return;
  }
  if (now < next) return;
  pictures.push_back(shown_picture(vga));
  while (next <= now) next += every;
}

}  // namespace preview

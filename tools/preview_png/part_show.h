// The previews' look at a part as the show plays it: the real part on the
// machine with 50 Hz ticks, its shown pictures laid out in one sheet.
#pragma once

#include "intro/show/part.h"
#include "machine/machine.h"

namespace preview {

struct ShowSelection {
  long first = 0;  // the first retrace kept
  long every = 1;  // then every `every`-th
  long count = 1;  // at most this many pictures
};

// Runs the part that `make` makes, after `prepare` (if given) has set the
// machine up as the show leaves it for the part, and writes the selected
// pictures to `out`. Prints the retraces seen and the ticks the part took
// in. 0, or 1 if no picture was kept or the file cannot be written.
int show_part(const char* out, const ShowSelection& selection, intro::PartFactory make,
              void (*prepare)(pc::Machine&) = nullptr);

}  // namespace preview

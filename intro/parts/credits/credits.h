// The credits scroller, the last part of the show, as the rest of the
// program sees it: the driver's factory, and for previews its frames one at
// a time.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::credits {

std::unique_ptr<Part> make_part(const PartContext& context);

// The part's frames one at a time, each drawn once a player tick has come.
class Frames {
 public:
  virtual ~Frames() = default;
  // One frame of the loop; false when it was the last.
  virtual bool frame() = 0;
};

// The part with the stored text, started up, its first frame next.
std::unique_ptr<Frames> make_frames(const PartContext& context);

}  // namespace intro::credits

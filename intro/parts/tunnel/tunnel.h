// The spiral tunnel, the fourth part of the show, as the rest of the program
// sees it: the driver's factory, and for benchmarks its frames one at a time.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::tunnel {

std::unique_ptr<Part> make_part(const PartContext& context);

// The part's frames one at a time, without the retrace waits between them.
class Frames {
 public:
  virtual ~Frames() = default;
  // One frame up to its flip: the new ring, the camera, the projection, the
  // far opening, the tube, the flip (which does not wait).
  virtual void draw_frame() = 0;
  // The rest of the frame: the fade step and the frame count. False when the
  // part ends here.
  virtual bool finish_frame() = 0;
};

// The part started up (the unchained layout, the palette, the first rings),
// its first frame next.
std::unique_ptr<Frames> make_frames(const PartContext& context);

}  // namespace intro::tunnel

// The textured maze fly-through, the second part of the show, as the rest
// of the program sees it: the driver's factory, and for benchmarks and
// previews a frame for a given camera and the bounce from frame to frame.
#pragma once

#include <cstdint>
#include <memory>

#include "intro/show/part.h"
#include "machine/machine.h"

namespace intro::maze {

std::unique_ptr<Part> make_part(const PartContext& context);

// Where the frame is seen from: a flight script entry and the bounce.
struct Camera {
  int16_t x_offset = 0;  // eighths of a maze unit
  int16_t y_offset = 0;
  int16_t heading = 0;  // even degrees, 0 to 358
  int16_t bounce = 0;   // added to every vertex height
};

// The bounce of one frame from the phase, and the phase of the next frame.
struct Bounce {
  int16_t bounce = 0;
  uint16_t next_phase = 0;
};
Bounce bounce_step(uint16_t phase);

// The maze's frames one at a time on a machine of their own: the unchained
// layout, the scaling tables built, and each frame of the stored layout and
// pictures drawn in the open view window on the back page and shown.
class Frames {
 public:
  virtual ~Frames() = default;
  // Draws the frame for `camera` and flips (no wait).
  virtual void show(const Camera& camera) = 0;
};

std::unique_ptr<Frames> make_frames(pc::Machine& machine);

}  // namespace intro::maze

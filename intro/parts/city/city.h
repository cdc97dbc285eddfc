// The city fly-through, the first part of the show, as the rest of the
// program sees it: the driver's factory, and for benchmarks, previews and the
// data's tests a frame for a given camera and the projection that decides
// what it shows.
#pragma once

#include <cstdint>
#include <memory>

#include "intro/data/city_data.h"
#include "intro/parts/common/quad_fill.h"
#include "intro/show/part.h"
#include "machine/machine.h"

namespace intro::city {

std::unique_ptr<Part> make_part(const PartContext& context);

// The viewport: screen rows 24 to 174 (its rows 0 to 150).
inline constexpr int kViewportFirstRow = 24;
inline constexpr int kViewportLastRow = 150;

// One entry of the flight path. Heading and tilt are whole degrees, 0 to 360.
struct Camera {
  int16_t translation_x = 0;  // eighths of a world unit
  int16_t translation_z = 0;
  int16_t heading = 0;
  int16_t tilt = 0;
};

// A point after the transform: camera-space X', Y', Z', its screen position
// (column, viewport row) and whether it lies behind the camera.
struct CameraPoint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  ScreenPoint screen;
  bool behind = false;
};

// Transforms `point` for `camera` into `out`. A point behind the camera
// (Z' >> 1 at most 0) keeps the screen position that `out` held.
void transform_point(const CityPoint& point, const Camera& camera, CameraPoint& out);

// A face is filled only if its first corner lies at or right of its second
// on the screen, at most 320 pixels from it.
bool faces_the_camera(ScreenPoint first, ScreenPoint second);

// The city's frames one at a time on a machine of their own: the unchained
// layout with the viewport's frame lines on both pages, as the part sets it
// up, then each frame drawn on the back page and shown.
class Frames {
 public:
  virtual ~Frames() = default;
  // Draws the frame of the scene for `camera` and flips (no wait). Returns
  // the display offset of the page drawn.
  virtual uint16_t show(const Camera& camera) = 0;
};

// `scene` must outlive the frames.
std::unique_ptr<Frames> make_frames(pc::Machine& machine, const CityScene& scene = city_scene());

}  // namespace intro::city

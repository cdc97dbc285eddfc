// One frame of the city: the backdrop, the transform and projection of every
// point for one camera position, the depth order of the faces and their fill,
// all drawn on the back page's viewport (screen rows 24 to 174).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "intro/data/city_data.h"
#include "intro/parts/common/quad_fill.h"
#include "intro/parts/common/unchained_pages.h"

namespace intro::city {

inline constexpr int kViewportFirstRow = 24;
inline constexpr int kViewportLastRow = 150;  // viewport rows 0 to 150
inline constexpr uint8_t kSkyColour = 0;
inline constexpr uint8_t kGroundColour = 137;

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

struct FaceEntry {
  int32_t depth_key = 0;
  uint16_t face = 0;
  bool hidden = false;
};

// Transforms `point` for `camera` into `out`. A point behind the camera
// (Z' >> 1 at most 0) keeps the screen position that `out` held.
void transform_point(const CityPoint& point, const Camera& camera, CameraPoint& out);

// Ascending by depth key: each position in turn is exchanged with every later
// entry whose key is smaller than its own. Equal keys are never exchanged.
void exchange_sort(std::span<FaceEntry> entries);

// The first viewport row of ground for a tilt: min(65 + 5 * tilt, 151).
int backdrop_ground_row(int tilt);

// A face is filled only if its first corner lies at or right of its second
// on the screen, at most 320 pixels from it.
bool faces_the_camera(ScreenPoint first, ScreenPoint second);

class CityRenderer {
 public:
  // The scene must outlive the renderer; its face corners index `points`.
  CityRenderer(UnchainedPages& pages, std::span<const CityPoint> points,
               std::span<const CityFace> faces);

  // Draws the frame for `camera` on the back page (no flip).
  void draw_frame(const Camera& camera);

  // The faces in drawing order's reverse: nearest first, as sorted.
  const std::vector<FaceEntry>& face_order() const { return face_order_; }

 private:
  void draw_backdrop(int tilt);
  void transform(const Camera& camera);
  void order_faces();
  void draw_faces();

  UnchainedPages& pages_;
  QuadFill fill_;
  std::span<const CityPoint> points_;
  std::span<const CityFace> faces_;
  std::vector<CameraPoint> camera_points_;
  std::vector<FaceEntry> face_order_;
};

}  // namespace intro::city

// One frame of the city: the backdrop, the transform and projection of every
// point for one camera position, the depth order of the faces and their fill,
// all drawn on the back page's viewport (screen rows 24 to 174).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "intro/data/city_data.h"
#include "intro/parts/city/city.h"
#include "intro/parts/common/quad_fill.h"
#include "intro/parts/common/unchained_pages.h"

namespace intro::city {

inline constexpr uint8_t kSkyColour = 0;
inline constexpr uint8_t kGroundColour = 137;

struct FaceEntry {
  int32_t depth_key = 0;
  uint16_t face = 0;
  bool hidden = false;
};

// Ascending by depth key: each position in turn is exchanged with every later
// entry whose key is smaller than its own. Equal keys are never exchanged.
void exchange_sort(std::span<FaceEntry> entries);

// The first viewport row of ground for a tilt: min(65 + 5 * tilt, 151).
int backdrop_ground_row(int tilt);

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

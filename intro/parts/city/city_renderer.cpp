#include "intro/parts/city/city_renderer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "intro/data/trig_tables.h"

namespace intro::city {

namespace {

constexpr int kCentreColumn = 160;
constexpr int kCentreRow = 69;

// Projected coordinates of points just in front of the camera can exceed 16
// bits; they saturate, so a corner far off one side stays on that side.
int16_t saturate16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// An entry for the sort: its key in the high half, biased so that unsigned
// order is key order, and its position before the sort in the low half.
constexpr uint64_t kPositionBits = 0xFFFFFFFFu;
uint64_t sort_word(int32_t key, std::size_t position) {
  return uint64_t{static_cast<uint32_t>(key) ^ 0x80000000u} << 32 | position;
}

// The exchange of one comparison: `held` keeps the smaller key, `other`
// takes the larger; an equal key (with a higher position) is not exchanged.
void compare_exchange(uint64_t& held, uint64_t& other) {
  const uint64_t word = other;
  const bool exchange = held > (word | kPositionBits);
  other = exchange ? held : word;
  held = exchange ? word : held;
}

// A camera with its heading's and tilt's sines and cosines, looked up once
// for all the points of a frame.
struct TurnedCamera {
  explicit TurnedCamera(const Camera& seen_from)
      : camera(seen_from),
        sin_h(sine_table()[seen_from.heading]),
        cos_h(cosine_table()[seen_from.heading]),
        sin_t(sine_table()[seen_from.tilt]),
        cos_t(cosine_table()[seen_from.tilt]) {}
  const Camera& camera;
  int32_t sin_h;
  int32_t cos_h;
  int32_t sin_t;
  int32_t cos_t;
};

void transform_turned(const CityPoint& point, const TurnedCamera& turned, CameraPoint& out) {
  const auto& [camera, sin_h, cos_h, sin_t, cos_t] = turned;
  const int32_t xw = point.x + (camera.translation_x >> 3);
  const int32_t zw = point.z + (camera.translation_z >> 3);
  const int16_t x1 = static_cast<int16_t>((xw * cos_h - zw * sin_h) >> 11);
  const int16_t z1 = static_cast<int16_t>((xw * sin_h + zw * cos_h) >> 11);
  const int16_t y1 = point.y;
  out.x = x1;
  out.y = static_cast<int16_t>((y1 * cos_t + z1 * sin_t) >> 11);
  out.z = static_cast<int16_t>((z1 * cos_t - y1 * sin_t) >> 11);
  const int32_t d = out.z >> 1;
  if (d <= 0) {
    out.behind = true;
    return;
  }
  out.behind = false;
  out.screen.x = saturate16((128 * out.x) / d + kCentreColumn);
  out.screen.y = saturate16((128 * out.y) / d + kCentreRow);
}

// Passes `first` to `first` + P at a time: each later position meets pass
// `first`, then the next, and so on, just as when the passes run one after
// the other, but the held entries are independent chains that the processor
// overlaps. Held in locals (each index a constant), they stay in registers;
// their keys stay in ascending order (each pass gets only entries the one
// before did not keep), so an entry whose key is not below the last held
// key passes them all unchanged, as most do.
constexpr std::size_t kPassesTogether = 8;
template <std::size_t... P>
void run_passes(std::vector<uint64_t>& words, std::size_t first, std::index_sequence<P...>) {
  constexpr std::size_t kLast = sizeof...(P) - 1;
  for (std::size_t p = first; p < first + kLast; ++p) {
    for (std::size_t j = p + 1; j <= first + kLast; ++j) compare_exchange(words[p], words[j]);
  }
  std::array<uint64_t, sizeof...(P)> held = {words[first + P]...};
  for (std::size_t j = first + kLast + 1; j < words.size(); ++j) {
    uint64_t word = words[j];
    if (held[kLast] <= (word | kPositionBits)) continue;
    (compare_exchange(held[P], word), ...);
    words[j] = word;
  }
  ((words[first + P] = held[P]), ...);
}

}  // namespace

void transform_point(const CityPoint& point, const Camera& camera, CameraPoint& out) {
  transform_turned(point, TurnedCamera(camera), out);
}

void exchange_sort(std::span<FaceEntry> entries) {
  std::vector<uint64_t> words(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) words[i] = sort_word(entries[i].depth_key, i);
  const std::size_t count = words.size();
  std::size_t i = 0;
  for (; i + kPassesTogether <= count; i += kPassesTogether)
    run_passes(words, i, std::make_index_sequence<kPassesTogether>());
  for (; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) compare_exchange(words[i], words[j]);
  }
  const std::vector<FaceEntry> unsorted(entries.begin(), entries.end());
  for (std::size_t k = 0; k < count; ++k) entries[k] = unsorted[words[k] & kPositionBits];
}

int backdrop_ground_row(int tilt) { return std::clamp(65 + 5 * tilt, 0, kViewportLastRow + 1); }

bool faces_the_camera(ScreenPoint first, ScreenPoint second) {
  const int32_t width = int32_t{first.x} - second.x;
  return width >= 0 && width <= 320;
}

CityRenderer::CityRenderer(UnchainedPages& pages, std::span<const CityPoint> points,
                           std::span<const CityFace> faces)
    : pages_(pages),
      fill_(pages, kViewportLastRow, kViewportFirstRow),
      points_(points),
      faces_(faces),
      camera_points_(points.size()),
      face_order_(faces.size()) {}

void CityRenderer::draw_frame(const Camera& camera) {
  draw_backdrop(camera.tilt);
  transform(camera);
  order_faces();
  draw_faces();
}

void CityRenderer::draw_backdrop(int tilt) {
  const int ground = backdrop_ground_row(tilt);
  const int page = pages_.back_page();
  pages_.fill_rows(page, kViewportFirstRow, kViewportFirstRow + ground - 1, kSkyColour);
  pages_.fill_rows(page, kViewportFirstRow + ground, kViewportFirstRow + kViewportLastRow,
                   kGroundColour);
}

void CityRenderer::transform(const Camera& camera) {
  const TurnedCamera turned(camera);
  for (std::size_t i = 0; i < points_.size(); ++i)
    transform_turned(points_[i], turned, camera_points_[i]);
}

void CityRenderer::order_faces() {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    FaceEntry& entry = face_order_[i];
    entry.depth_key = 0;
    entry.hidden = false;
    for (const uint16_t corner : faces_[i].corners) {
      entry.depth_key += camera_points_[corner].z;
      entry.hidden = entry.hidden || camera_points_[corner].behind;
    }
    entry.face = static_cast<uint16_t>(i);
  }
  exchange_sort(face_order_);
}

void CityRenderer::draw_faces() {
  for (auto entry = face_order_.rbegin(); entry != face_order_.rend(); ++entry) {
    if (entry->hidden) continue;
    const CityFace& face = faces_[entry->face];
    std::array<ScreenPoint, 4> corners;
    for (int i = 0; i < 4; ++i) corners[i] = camera_points_[face.corners[i]].screen;
    if (!faces_the_camera(corners[0], corners[1])) continue;
    fill_.fill(corners, face.colour);
  }
}

}  // namespace intro::city

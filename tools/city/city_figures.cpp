// Figures of the city as a viewer sees it, taken from the real part on the
// machine with 50 Hz ticks:
//   city_figures [SHEET.png [EVERY]]
// - walls filling the view: of the pictures taken every 0.25 s of virtual
//   time, those where one wall colour covers more than half the viewport;
// - faces vanishing: flight frames where the nearest surface over more than
//   2% of the viewport is a face the part does not draw (a corner behind the
//   camera, or its first edge reversed or over 320 pixels wide on the
//   screen), and the longest run of such frames.
// SHEET is a contact sheet of every EVERY-th picture taken (4: one a second).

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "intro/data/city_data.h"
#include "intro/parts/city/city.h"
#include "intro/show/testing/part_harness.h"
#include "tools/preview_png/preview_png.h"
#include "tools/preview_png/shown_pictures.h"
#include "tools/preview_png/timed_samples.h"

namespace {

using intro::city::Camera;
using intro::city::CameraPoint;

constexpr int kWidth = 320;
constexpr int kViewportTop = intro::city::kViewportFirstRow;
constexpr int kViewportRows = intro::city::kViewportLastRow + 1;
constexpr std::array<uint8_t, 6> kWallColours = {7, 8, 15, 148, 149, 150};
// A vanished face counts once it would be the nearest surface over this
// share of the viewport.
constexpr double kVanishedShare = 0.02;
// Rays cast through every 4th pixel of every 4th viewport row.
constexpr int kRayGrid = 4;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The undrawn face that is the nearest surface for the most rays through the
// viewport, as a share of the rays; the scene is seen in the part's own
// camera space, where the ray through pixel (x, row) runs along
// ((x - 160) / 256, (row - 69) / 256, 1).
struct Vanished {
  double share = 0;
  int face = -1;
};
Vanished vanished_face(const intro::CityScene& scene, const Camera& camera) {
  std::array<CameraPoint, intro::kCityPointCount> points;
  for (int i = 0; i < intro::kCityPointCount; ++i)
    intro::city::transform_point(scene.points[i], camera, points[i]);
  struct Quad {
    std::array<Vec, 4> corners;
    Vec normal;
    bool drawn = false;
  };
  std::vector<std::pair<int, Quad>> quads;
  for (int f = 0; f < intro::kCityFaceCount; ++f) {
    const intro::CityFace& face = scene.faces[f];
    Quad quad;
    bool any_in_front = false, any_behind = false;
    for (int i = 0; i < 4; ++i) {
      const CameraPoint& p = points[face.corners[i]];
      quad.corners[i] = {double(p.x), double(p.y), double(p.z)};
      any_in_front = any_in_front || p.z >= 2;
      any_behind = any_behind || p.behind;
    }
    if (!any_in_front) continue;
    quad.normal = cross(quad.corners[1] - quad.corners[0], quad.corners[2] - quad.corners[0]);
    quad.drawn = !any_behind && intro::city::faces_the_camera(points[face.corners[0]].screen,
                                                              points[face.corners[1]].screen);
    quads.emplace_back(f, quad);
  }
  std::map<int, int> rays_of_face;
  int rays = 0;
  for (int row = kRayGrid / 2; row < kViewportRows; row += kRayGrid) {
    for (int x = kRayGrid / 2; x < kWidth; x += kRayGrid) {
      ++rays;
      const Vec ray{(x - 160) / 256.0, (row - 69) / 256.0, 1};
      double nearest = 1e18;
      const std::pair<int, Quad>* hit = nullptr;
      for (const auto& entry : quads) {
        const Quad& q = entry.second;
        const double facing = dot(q.normal, ray);
        if (facing == 0) continue;
        const double depth = dot(q.normal, q.corners[0]) / facing;
        if (depth < 2 || depth >= nearest) continue;
        const Vec at = ray * depth;
        bool inside = true;
        double side = 0;
        for (int i = 0; i < 4 && inside; ++i) {
          const double s =
              dot(q.normal, cross(q.corners[(i + 1) % 4] - q.corners[i], at - q.corners[i]));
          if (s * side < 0) inside = false;
          if (s != 0) side = s;
        }
        if (inside) nearest = depth, hit = &entry;
      }
      if (hit != nullptr && !hit->second.drawn) ++rays_of_face[hit->first];
    }
  }
  Vanished worst;
  for (const auto& [face, count] : rays_of_face) {
    const double share = double(count) / rays;
    if (share > worst.share) worst = {share, face};
  }
  return worst;
}

// Every retrace: the step the flight shows, and the pictures every 0.25 s.
struct CityWatcher : pc::Vga::Monitor {
  // The part's step counter. The frame loop reads it right after each
  // retrace's start, so the picture shown at a retrace is that of the step
  // the counter held at the retrace before.
  const intro::Part* city = nullptr;
  int shown_step = 0;
  preview::TimedSampler sampler{pc::kPicosPerSecond / 4};
  std::vector<double> sample_times;
  std::vector<int> sample_steps;
  std::vector<int> flight_steps;  // one per retrace until the shutter starts
  bool shutter = false;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * 200);

  void retrace(const pc::Vga& vga, pc::Picos now) override {
    const std::size_t before = sampler.pictures.size();
    sampler.retrace(vga, now);
    if (sampler.pictures.size() != before) {
      sample_times.push_back(pc::picos_to_seconds(now));
      sample_steps.push_back(shown_step);
    }
    // The shutter's first step takes the top frame line off row 23.
    vga.scanout(pixels.data());
    shutter = shutter || pixels[kWidth * (kViewportTop - 1)] != 1;
    if (!shutter) flight_steps.push_back(shown_step);
    shown_step = static_cast<int>(city->ticks_seen());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: city_figures [SHEET.png [EVERY]]\n");
    return 2;
  }
  intro::testing::PartHarness harness;
  harness.start_ticks();
  const std::unique_ptr<intro::Part> city = intro::city::make_part(harness.context());
  CityWatcher watcher;
  watcher.city = city.get();
  harness.machine.vga().set_monitor(&watcher);
  city->run();

  // Walls filling the view.
  const std::vector<preview::ShownPicture>& pictures = watcher.sampler.pictures;
  int filled = 0;
  std::map<int, int> filled_by_colour;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    std::array<int, 256> count{};
    for (int y = kViewportTop; y < kViewportTop + kViewportRows; ++y) {
      for (int x = 0; x < kWidth; ++x) ++count[pictures[i].pixels[y * kWidth + x]];
    }
    const uint8_t* most =
        std::max_element(kWallColours.begin(), kWallColours.end(),
                         [&count](uint8_t a, uint8_t b) { return count[a] < count[b]; });
    const double share = double(count[*most]) / (kWidth * kViewportRows);
    if (share > 0.5) {
      ++filled;
      ++filled_by_colour[*most];
      std::printf("  %6.2f s  step %4d  colour %3d over %2.0f%%\n", watcher.sample_times[i],
                  watcher.sample_steps[i], *most, 100 * share);
    }
  }
  std::printf("walls filling the view: %d of %zu pictures every 0.25 s (%.1f%%);", filled,
              pictures.size(), 100.0 * filled / static_cast<double>(pictures.size()));
  for (const auto& [colour, n] : filled_by_colour) std::printf(" colour %d: %d", colour, n);
  std::printf("\n");

  // Faces vanishing in front of the viewer.
  const intro::CityScene& scene = intro::city_scene();
  const intro::CityPath& path = intro::city_path();
  std::map<int, Vanished> by_step;
  int vanished_frames = 0, run = 0, longest = 0, longest_end_step = -1;
  for (const int step : watcher.flight_steps) {
    auto found = by_step.find(step);
    if (found == by_step.end()) {
      const Camera camera{path.translation_x[step], path.translation_z[step], path.heading[step],
                          path.tilt[step]};
      found = by_step.emplace(step, vanished_face(scene, camera)).first;
    }
    if (found->second.share > kVanishedShare) {
      ++vanished_frames;
      if (++run > longest) longest = run, longest_end_step = step;
    } else {
      run = 0;
    }
  }
  std::optional<std::pair<int, Vanished>> worst;
  for (const auto& entry : by_step) {
    if (!worst || entry.second.share > worst->second.share) worst = entry;
  }
  std::printf(
      "faces vanishing in front of the viewer: %d of %zu flight frames, longest run %d "
      "frames (ending at step %d); worst: face %d over %.1f%% of the view at step %d\n",
      vanished_frames, watcher.flight_steps.size(), longest, longest_end_step,
      worst ? worst->second.face : -1, worst ? 100 * worst->second.share : 0.0,
      worst ? worst->first : -1);

  if (argc >= 2) {
    const int every = argc == 3 ? std::max(1, std::atoi(argv[2])) : 4;
    std::vector<preview::ShownPicture> chosen;
    for (std::size_t i = 0; i < pictures.size(); i += static_cast<std::size_t>(every))
      chosen.push_back(pictures[i]);
    if (!preview::write_png(argv[1], preview::contact_sheet(chosen))) {
      std::fprintf(stderr, "city_figures: cannot write %s\n", argv[1]);
      return 1;
    }
  }
  return 0;
}

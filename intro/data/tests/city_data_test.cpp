// The committed scene and flight path: every figure they must keep, and a
// flight that stays clear of the walls.
#include "intro/data/city_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "intro/parts/city/city.h"

namespace intro::city {
namespace {

// World y grows downward, so a height above the ground is 30 - y: a top edge at y = -90 stands 120
// high, one at -290 stands 320 high.
constexpr int kGround = 30;

// Both references are bound before main runs, and a refusal by either decoder would throw there,
// ahead of any test. Keep them above `buildings`, whose constructor walks the scene: objects of
// one source file are initialised in the order of their definitions.
const CityScene& scene = city_scene();
const CityPath& path = city_path();

// The small integer coordinates and their products are held exactly in a double, so the tests may
// compare results such as a zero volume with EXPECT_EQ.
struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec at(uint16_t index) {
  const CityPoint& p = scene.points[index];
  return {double(p.x), double(p.y), double(p.z)};
}

// Building walls start with their top edge; their foot runs from corner 3
// to corner 2.
bool is_wall(const CityFace& face) {
  // Faces without a foot on the ground, such as those of the tower, give false and so take no part
  // in the footprint helpers below.
  return scene.points[face.corners[3]].y == kGround && scene.points[face.corners[2]].y == kGround;
}
struct Foot {
  uint16_t from, to;
};
// The foot runs in the same direction as the top edge, from under corner 0 to under corner 1. The
// walls of one building can therefore be chained end to start around its footprint.
Foot foot(const CityFace& face) { return {face.corners[3], face.corners[2]}; }

// Horizontal outward direction of a face from its first edge, which runs
// right to left for a viewer outside.
Vec outward(const CityFace& face) {
  // The edge is turned a quarter circle in the ground plane: (ex, ez) becomes (-ez, ex). An edge
  // running from x = 60 to x = 0 at constant z gives (0, -1), towards a viewer at lower z who sees
  // it run right to left. The edge must have a horizontal extent, or the division has no meaning.
  const Vec edge = at(face.corners[1]) - at(face.corners[0]);
  const double length = std::hypot(edge.x, edge.z);
  return {-edge.z / length, 0, edge.x / length};
}

// Ground edges of all buildings, and which building each face belongs to.
struct Buildings {
  // Indexed like scene.faces, one entry a face.
  std::vector<int> building_of_face;  // -1 for faces above the ground
  int count = 0;
  Buildings() {
    // Union-find over the point indices: walls that share a corner index, directly or through
    // other walls, end up under one root and count as one building. Points that merely have equal
    // coordinates do not join.
    std::vector<int> parent(kCityPointCount);
    std::iota(parent.begin(), parent.end(), 0);
    // Follows the parents to the root and shortens the path on the way, by hanging each visited
    // point on its grandparent.
    const auto find = [&parent](int i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    for (const CityFace& face : scene.faces) {
      if (!is_wall(face)) continue;
      for (const uint16_t corner : face.corners) parent[find(corner)] = find(face.corners[0]);
    }
    // Numbering needs a second pass, because a root can still change until the last wall has been
    // joined. Buildings are numbered from 0 in the order in which their first wall appears.
    std::map<int, int> numbers;
    for (const CityFace& face : scene.faces) {
      if (!is_wall(face)) {
        building_of_face.push_back(-1);
        continue;
      }
      // emplace leaves a known root's number alone and returns it, so the count moves on only for
      // a root met for the first time.
      const auto [it, inserted] = numbers.emplace(find(face.corners[0]), count);
      if (inserted) ++count;
      building_of_face.push_back(it->second);
    }
  }
};
const Buildings buildings;

// Inside some building's footprint (ray casting over all ground edges).
bool inside_a_building(double x, double z) {
  // Each ground edge crossed by a ray from the point towards +x flips the answer. In a footprint
  // from 0 to 60 both ways, the point (30, 30) crosses the side at x = 60 but not the one at x =
  // 0: one flip, so inside. This takes footprints to be disjoint, since a point within two of them
  // would flip back to outside.
  bool inside = false;
  for (const CityFace& face : scene.faces) {
    if (!is_wall(face)) continue;
    const Vec a = at(foot(face).from), b = at(foot(face).to);
    // Comparing both ends with the same strict > counts a corner lying exactly at z for one of its
    // two edges where the outline passes through. It also skips edges of constant z, for which the
    // division would be by zero.
    if ((a.z > z) != (b.z > z) && x < a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z)) inside = !inside;
  }
  return inside;
}

// Distance in world units, measured in plan: the y parts of the vectors are ignored. It is just as
// positive inside a building as outside, so a clearance check needs inside_a_building as well.
double distance_to_walls(double x, double z) {
  double nearest = 1e9;
  for (const CityFace& face : scene.faces) {
    if (!is_wall(face)) continue;
    const Vec a = at(foot(face).from), b = at(foot(face).to);
    const Vec ab = b - a, ap = Vec{x, 0, z} - a;
    // Position along the foot of the point nearest to (x, z), 0 at its start and 1 at its end. The
    // clamp makes a point beyond an end measure to the corner instead of to the wall's extended
    // line.
    const double t =
        std::clamp((ap.x * ab.x + ap.z * ab.z) / (ab.x * ab.x + ab.z * ab.z), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(ap.x - t * ab.x, ap.z - t * ab.z));
  }
  return nearest;
}

// Camera holds the translation applied to the world, which is minus the camera's position, in
// eighths: x = 50 becomes -400.
Camera camera_at(double x, double z, int heading, int tilt = 0) {
  return {static_cast<int16_t>(std::lround(-8 * x)), static_cast<int16_t>(std::lround(-8 * z)),
          static_cast<int16_t>(heading), static_cast<int16_t>(tilt)};
}

TEST(CityScene, EveryFaceIsAPlanarQuadStartingWithAHorizontalEdge) {
  std::set<uint16_t> used;
  for (const CityFace& face : scene.faces) {
    const Vec c0 = at(face.corners[0]);
    // The scalar triple product of three edges from corner 0, six times the volume of the
    // tetrahedron they span. It is zero exactly when the four corners lie in one plane.
    const double volume =
        dot(cross(at(face.corners[1]) - c0, at(face.corners[2]) - c0), at(face.corners[3]) - c0);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(scene.points[face.corners[0]].y, scene.points[face.corners[1]].y);
    std::set<uint16_t> distinct(face.corners.begin(), face.corners.end());
    EXPECT_EQ(distinct.size(), 4u);
    used.insert(face.corners.begin(), face.corners.end());
    // No roofs: no face lies flat.
    std::set<int16_t> heights;
    for (const uint16_t corner : face.corners) heights.insert(scene.points[corner].y);
    EXPECT_GT(heights.size(), 1u);
  }
  // With indices limited to 0 to 399, this size means that no stored point is left unused.
  EXPECT_EQ(used.size(), static_cast<std::size_t>(kCityPointCount));
}

TEST(CityScene, FirstEdgeRunsRightToLeftSeenFromOutside) {
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    const CityFace& face = scene.faces[f];
    const Vec n = outward(face);
    const Vec middle = (at(face.corners[0]) + at(face.corners[1])) * 0.5;
    // Heading 0 looks along +z and 90 along +x. Adding 360 before the remainder turns atan2's
    // negative angles into 181 to 359, so -90 becomes 270.
    const auto heading = [](Vec looking) {
      return static_cast<int>(std::lround(std::atan2(looking.x, looking.z) * 180 / M_PI) + 360) %
             360;
    };
    const auto first_edge_drawn = [&](Vec eye, int looking_heading) {
      const Camera camera = camera_at(eye.x, eye.z, looking_heading);
      CameraPoint c0, c1;
      transform_point(scene.points[face.corners[0]], camera, c0);
      transform_point(scene.points[face.corners[1]], camera, c1);
      // The screen positions are compared only once both corners are known to lie in front of the
      // camera.
      return !c0.behind && !c1.behind && faces_the_camera(c0.screen, c1.screen);
    };
    EXPECT_TRUE(first_edge_drawn(middle + n * 150, heading(n * -1))) << "face " << f;
    EXPECT_FALSE(first_edge_drawn(middle - n * 150, heading(n))) << "face " << f;
    if (is_wall(face)) {
      // One unit either side of the edge must fall outside and inside the footprint. This ties the
      // corner order to the real building, independently of the projection used above.
      EXPECT_FALSE(inside_a_building(middle.x + n.x, middle.z + n.z)) << "face " << f;
      EXPECT_TRUE(inside_a_building(middle.x - n.x, middle.z - n.z)) << "face " << f;
    }
  }
}

TEST(CityScene, SeventeenBuildingsOverTheCityArea) {
  EXPECT_EQ(buildings.count, 17);
  int16_t min_x = 0, max_x = 0, min_z = 0, max_z = 0;
  for (const CityPoint& p : scene.points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_z = std::min(min_z, p.z), max_z = std::max(max_z, p.z);
  }
  EXPECT_EQ(min_x, -720);
  EXPECT_EQ(max_x, 720);
  EXPECT_EQ(min_z, -960);
  EXPECT_EQ(max_z, 360);

  int rectangles = 0, trapezoids = 0;
  int sixties = 0, forties = 0;
  std::set<int> tops;
  for (int b = 0; b < buildings.count; ++b) {
    std::vector<const CityFace*> walls;
    for (std::size_t f = 0; f < scene.faces.size(); ++f) {
      if (buildings.building_of_face[f] == b) walls.push_back(&scene.faces[f]);
    }
    // One height, the walls a closed loop on the ground.
    std::set<int16_t> heights;
    // In a closed outline walked in one direction, each corner ends one wall and starts the next.
    // Multisets keep repeats, so a corner used twice on one side is noticed.
    std::multiset<uint16_t> starts, ends;
    std::set<std::pair<int, int>> directions;
    std::vector<double> slanted;
    for (const CityFace* face : walls) {
      heights.insert(scene.points[face->corners[0]].y);
      heights.insert(scene.points[face->corners[1]].y);
      starts.insert(foot(*face).from);
      ends.insert(foot(*face).to);
      const Vec edge = at(foot(*face).to) - at(foot(*face).from);
      const double width = std::hypot(edge.x, edge.z);
      if (edge.x != 0 && edge.z != 0) {
        slanted.push_back(width);
      } else if (width == 60) {
        ++sixties;
      } else {
        EXPECT_EQ(width, 40);
        ++forties;
      }
      const Vec n = outward(*face);
      // Normals are rounded to hundredths so that parallel walls fall on the same set entry
      // despite floating-point noise.
      directions.insert(
          {static_cast<int>(std::lround(n.x * 100)), static_cast<int>(std::lround(n.z * 100))});
    }
    // ASSERT, because the next line takes the first height as the building's single top.
    ASSERT_EQ(heights.size(), 1u) << "building " << b;
    tops.insert(*heights.begin());
    EXPECT_EQ(starts, ends) << "building " << b;
    if (slanted.empty()) {
      EXPECT_EQ(directions.size(), 4u);
      ++rectangles;
    } else {
      ++trapezoids;
      ASSERT_EQ(slanted.size(), 2u);
      for (const double width : slanted) EXPECT_NEAR(width, 134, 3);
      EXPECT_EQ(directions.size(), 4u);  // three straight sides and the slant
    }
  }
  EXPECT_EQ(rectangles, 16);
  EXPECT_EQ(trapezoids, 1);
  EXPECT_GT(sixties, 4 * forties);
  EXPECT_EQ(*tops.begin(), -290);
  EXPECT_EQ(*tops.rbegin(), -90);
}

TEST(CityScene, TowerWithPointedRoofOnTheGreyBuilding) {
  std::vector<const CityFace*> box, roof;
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    if (buildings.building_of_face[f] >= 0) continue;
    const CityFace& face = scene.faces[f];
    // Both start with an edge at -190: the box's top, the roof's base.
    EXPECT_EQ(scene.points[face.corners[0]].y, -190);
    // The grey building's top is at y = -90. A face touching that height belongs to the box, which
    // rises 100 to -190; the others form the roof, which rises a further 90 to -280.
    const bool on_the_box = std::any_of(face.corners.begin(), face.corners.end(),
                                        [](uint16_t c) { return scene.points[c].y == -90; });
    (on_the_box ? box : roof).push_back(&face);
  }
  ASSERT_EQ(box.size(), 4u);
  ASSERT_EQ(roof.size(), 4u);
  std::set<std::pair<int, int>> box_corners, roof_base, roof_top;
  for (const CityFace* face : box) {
    for (const uint16_t c : face->corners) {
      const CityPoint& p = scene.points[c];
      EXPECT_TRUE(p.y == -90 || p.y == -190);
      box_corners.insert({p.x, p.z});
    }
    EXPECT_EQ(std::hypot(at(face->corners[1]).x - at(face->corners[0]).x,
                         at(face->corners[1]).z - at(face->corners[0]).z),
              60);
  }
  for (const CityFace* face : roof) {
    for (const uint16_t c : face->corners) {
      const CityPoint& p = scene.points[c];
      EXPECT_TRUE(p.y == -190 || p.y == -280);
      (p.y == -190 ? roof_base : roof_top).insert({p.x, p.z});
    }
  }
  ASSERT_EQ(box_corners.size(), 4u);
  EXPECT_EQ(roof_base, box_corners);
  ASSERT_EQ(roof_top.size(), 4u);
  // Pairs sort by x first, so the first and last entries hold the lowest and highest x.
  EXPECT_EQ(roof_top.rbegin()->first - roof_top.begin()->first, 10);
  EXPECT_EQ(box_corners.rbegin()->first - box_corners.begin()->first, 60);
  // Centred over the box, standing on a grey building 120 high.
  const int centre_x = (box_corners.begin()->first + box_corners.rbegin()->first) / 2;
  // For a rectangle along the axes, the first entry is the corner with the lowest x and z and the
  // last the one with the highest of both, so their second members span z too.
  const int centre_z = (box_corners.begin()->second + box_corners.rbegin()->second) / 2;
  EXPECT_EQ((roof_top.begin()->first + roof_top.rbegin()->first) / 2, centre_x);
  EXPECT_TRUE(inside_a_building(centre_x, centre_z));
  std::set<uint8_t> tower_colours;
  for (const auto* face : box) tower_colours.insert(face->colour);
  for (const auto* face : roof) tower_colours.insert(face->colour);
  EXPECT_EQ(tower_colours, (std::set<uint8_t>{7, 15}));
}

TEST(CityScene, WallColoursByDirectionWithOneGreyBuildingAndABlackOpening) {
  std::vector<int> black_faces;
  std::set<int> grey_buildings;
  std::map<std::pair<int, std::pair<long, long>>, std::set<uint8_t>> colours_by_direction;
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    const int b = buildings.building_of_face[f];
    if (b < 0) continue;
    const uint8_t colour = scene.faces[f].colour;
    // Black faces are set aside before the directions are collected; otherwise the opening would
    // count as a second colour of its wall.
    if (colour == 0) {
      black_faces.push_back(static_cast<int>(f));
      continue;
    }
    if (colour == 7 || colour == 8) {
      grey_buildings.insert(b);
    } else {
      EXPECT_TRUE(colour >= 148 && colour <= 150) << "face " << f << " colour " << int{colour};
    }
    const Vec n = outward(scene.faces[f]);
    // The key is the building and its wall's rounded normal, so parallel walls of one building
    // facing the same way share an entry.
    colours_by_direction[{b, {std::lround(n.x * 100), std::lround(n.z * 100)}}].insert(colour);
  }
  for (const auto& [key, colours] : colours_by_direction)
    EXPECT_EQ(colours.size(), 1u) << "building " << key.first;
  ASSERT_EQ(grey_buildings.size(), 1u);
  std::set<uint8_t> grey_colours;
  for (const auto& [key, colours] : colours_by_direction) {
    if (key.first == *grey_buildings.begin()) grey_colours.insert(colours.begin(), colours.end());
  }
  EXPECT_EQ(grey_colours, (std::set<uint8_t>{7, 8}));
  // The grey building is the one the tower stands on: 120 high.
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    if (buildings.building_of_face[f] == *grey_buildings.begin()) {
      EXPECT_EQ(scene.points[scene.faces[f].corners[0]].y, -90);
    }
  }
  // Two black faces side by side in one wall.
  ASSERT_EQ(black_faces.size(), 2u);
  const CityFace& a = scene.faces[black_faces[0]];
  const CityFace& b = scene.faces[black_faces[1]];
  EXPECT_EQ(buildings.building_of_face[black_faces[0]], buildings.building_of_face[black_faces[1]]);
  // The two faces share a top corner: the first edge of one ends where the other's begins, in
  // whichever order they are stored.
  EXPECT_TRUE(a.corners[1] == b.corners[0] || a.corners[0] == b.corners[1]);
  EXPECT_EQ(outward(a).x, outward(b).x);
  EXPECT_EQ(outward(a).z, outward(b).z);
}

TEST(CityPath, StartAndTheOpeningLook) {
  EXPECT_EQ(path.translation_x[0], 400);
  EXPECT_EQ(path.translation_z[0], -1000);
  EXPECT_EQ(path.heading[0], 160);
  EXPECT_EQ(path.tilt[0], 50);
  // The camera stands at x = -50, z = 125 while the tilt climbs from 50 to 68 at step 18 and then
  // sinks a degree a step, reaching 68 - 64 = 4 at step 82.
  for (int step = 0; step <= 82; ++step) {
    EXPECT_EQ(path.translation_x[step], 400);
    EXPECT_EQ(path.translation_z[step], -1000);
    EXPECT_EQ(path.heading[step], 160);
    EXPECT_EQ(path.tilt[step], step <= 18 ? 50 + step : 68 - (step - 18)) << step;
  }
}

TEST(CityPath, SmoothRecordedFlight) {
  int wraps = 0;
  int moving = 0, standing = 0, longest_stand = 0, stand = 0;
  for (int step = 1; step < kCityPathSteps; ++step) {
    const int h0 = path.heading[step - 1], h1 = path.heading[step];
    // Going from 358 to 0 is the one jump allowed. The same wrap in the other direction would fail
    // the one-degree limit below.
    if (h0 == 358 && h1 == 0) {
      ++wraps;
    } else {
      EXPECT_LE(std::abs(h1 - h0), 1) << step;
    }
    EXPECT_LE(std::abs(path.tilt[step] - path.tilt[step - 1]), 1) << step;
    const int dx = path.translation_x[step] - path.translation_x[step - 1];
    const int dz = path.translation_z[step] - path.translation_z[step - 1];
    if (dx == 0 && dz == 0) {
      ++standing;
      longest_stand = std::max(longest_stand, ++stand);
      continue;
    }
    stand = 0;
    ++moving;
    // 32 eighths along the heading: the camera moves by minus the
    // translation.
    const double h = h1 * M_PI / 180;
    // A moving step covers 4 world units along the new heading. At 160 degrees that is about -10.9
    // in x and +30.1 in z; the tolerance leaves room for storing whole eighths.
    EXPECT_NEAR(dx, -32 * std::sin(h), 1.01) << step;
    EXPECT_NEAR(dz, -32 * std::cos(h), 1.01) << step;
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_GT(moving, 600);
  EXPECT_GT(longest_stand, 30);
  // The opening look accounts for 82 standing steps, 1 to 82, so the camera must also stand still
  // later in the flight.
  EXPECT_GT(standing, 83);
}

TEST(CityPath, Ranges) {
  const auto [min_x, max_x] =
      std::minmax_element(path.translation_x.begin(), path.translation_x.end());
  const auto [min_z, max_z] =
      std::minmax_element(path.translation_z.begin(), path.translation_z.end());
  const auto [min_h, max_h] = std::minmax_element(path.heading.begin(), path.heading.end());
  const auto [min_t, max_t] = std::minmax_element(path.tilt.begin(), path.tilt.end());
  EXPECT_GE(*min_x, -2571);
  EXPECT_LE(*max_x, 2589);
  EXPECT_GE(*min_z, -3974);
  EXPECT_LE(*max_z, 5114);
  EXPECT_EQ(*min_h, 0);
  EXPECT_EQ(*max_h, 358);
  EXPECT_EQ(*min_t, 4);
  EXPECT_EQ(*max_t, 68);
  // The flight covers most of the given area.
  EXPECT_LT(*max_x - *min_x, 2571 + 2589);
  EXPECT_GT(*max_x - *min_x, 4000);
  EXPECT_GT(*max_z - *min_z, 5000);
}

TEST(CityPath, CameraKeepsClearOfEveryWall) {
  for (int step = 0; step < kCityPathSteps; ++step) {
    // Back from translation to position, keeping the fractions of a world unit.
    const double x = -path.translation_x[step] / 8.0, z = -path.translation_z[step] / 8.0;
    EXPECT_FALSE(inside_a_building(x, z)) << step;
    EXPECT_GE(distance_to_walls(x, z), 40) << "step " << step << " at " << x << "," << z;
  }
}

// Area on screen of the part of a face in front of the camera (Z' >= 2),
// within the viewport.
double visible_area(const std::vector<Vec>& camera_space) {
  std::vector<Vec> polygon = camera_space;
  // Cuts the polygon along one boundary: corners inside are kept, and an edge that changes sides
  // adds its crossing point. `cut` is called only for such an edge, so its divisor is not zero. A
  // polygon wholly outside becomes empty and passes through the later cuts as empty, giving area
  // 0.
  const auto clip = [&polygon](auto inside, auto cut) {
    std::vector<Vec> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Vec a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cut(a, b));
    }
    polygon = out;
  };
  clip([](Vec p) { return p.z >= 2; },
       [](Vec a, Vec b) { return a + (b - a) * ((2 - a.z) / (b.z - a.z)); });
  // The cut at depth 2 has to come first, since projecting divides by z. A point at x = 10, z = 16
  // lands on 160 + 160 = 320, the right edge of the viewport.
  for (Vec& p : polygon) p = {160 + 256 * p.x / p.z, 69 + 256 * p.y / p.z, 0};
  const auto edge_clip = [&](double Vec::*axis, double limit, bool below) {
    clip([=](Vec p) { return below ? p.*axis <= limit : p.*axis >= limit; },
         [=](Vec a, Vec b) { return a + (b - a) * ((limit - a.*axis) / (b.*axis - a.*axis)); });
  };
  edge_clip(&Vec::x, 0, false);
  edge_clip(&Vec::x, 320, true);
  edge_clip(&Vec::y, 0, false);
  edge_clip(&Vec::y, 151, true);
  // The shoelace formula gives twice the signed area; its sign depends on which way round the
  // corners run, hence the absolute value.
  double area = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vec a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return std::abs(area) / 2;
}

TEST(CityPath, NoFaceInViewVanishesForWantOfNearClipping) {
  // A face that the camera sees from its outside, and that would cover part
  // of the viewport, but that the part does not draw: a corner behind the
  // camera, its first edge projected more than 320 pixels wide, or reversed.
  // From the end of the opening look on (step 83, the street tilt) no such
  // face may cover more than a sliver. During the opening look the view
  // tilts up to 68 degrees at the fixed start, and the first-edge rule drops
  // the wall that runs past the start nearly along the line of sight.
  constexpr int kFlightStart = 83;
  double worst_area = 0;
  int worst_step = -1, worst_face = -1;
  for (int step = kFlightStart; step < kCityPathSteps; ++step) {
    const Camera camera{path.translation_x[step], path.translation_z[step], path.heading[step],
                        path.tilt[step]};
    const Vec eye{-path.translation_x[step] / 8.0, 0, -path.translation_z[step] / 8.0};
    for (std::size_t f = 0; f < scene.faces.size(); ++f) {
      const CityFace& face = scene.faces[f];
      Vec normal = cross(at(face.corners[1]) - at(face.corners[0]),
                         at(face.corners[2]) - at(face.corners[1]));
      // outward() is horizontal, while a sloping roof face has a tilted normal. The cross product
      // supplies the tilt, and outward() decides which of its two directions points out of the
      // building.
      if (dot(normal, outward(face)) < 0) normal = normal * -1;
      // Skips faces seen edge-on or from behind, which are rightly not drawn. The eye is at height
      // y = 0, 30 above the ground.
      if (dot(normal, eye - at(face.corners[0])) <= 0) continue;
      std::array<CameraPoint, 4> corners;
      bool hidden = false;
      std::vector<Vec> camera_space;
      for (int i = 0; i < 4; ++i) {
        transform_point(scene.points[face.corners[i]], camera, corners[i]);
        // A single corner behind the camera hides the whole face, which is why a face partly in
        // view can go missing.
        hidden = hidden || corners[i].behind;
        camera_space.push_back({double(corners[i].x), double(corners[i].y), double(corners[i].z)});
      }
      // Faces that pass the drawing rule are done with; what remains faces the eye and yet is left
      // out, so its visible area is measured.
      if (!hidden && faces_the_camera(corners[0].screen, corners[1].screen)) continue;
      const double area = visible_area(camera_space);
      if (area > worst_area) worst_area = area, worst_step = step, worst_face = static_cast<int>(f);
    }
  }
  // The limit is in square pixels of the 320 x 151 viewport, for the worst single face at any one
  // step.
  EXPECT_LT(worst_area, 50) << "step " << worst_step << " face " << worst_face;
}

}  // namespace
}  // namespace intro::city

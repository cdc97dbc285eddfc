#include "tools/city/city_design.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "intro/data/trig_tables.h"

namespace city_tool {

namespace {

// Wall colours: three shades of one blue-green, so that walls of different
// directions stand apart. Each building takes its own choice per direction.
constexpr uint8_t kLight = 148;
constexpr uint8_t kMid = 149;
constexpr uint8_t kDark = 150;
constexpr uint8_t kGrey = 7;
constexpr uint8_t kDimGrey = 8;
constexpr uint8_t kWhite = 15;

Building box(std::string name, int west, int south, int east, int north, int top_y,
             std::array<uint8_t, 4> colours) {
  Building building;
  building.name = std::move(name);
  building.footprint = {{west, south}, {east, south}, {east, north}, {west, north}};
  building.side_faces = {0, 0, 0, 0};
  building.top_y = top_y;
  building.colours = colours;
  return building;
}

CityDesign make_design() {
  // A grid of streets round the grey hall with the tower, which fills the
  // block in the middle, so that the flight can go round it. North-south
  // streets: the west street at x = -270 (x -340 to -200), the avenue at
  // x = -50 (x -140 to 40) and the east street at x = 250 (x 160 to 340);
  // east-west: the front street at z = 130 (z 40 to 240), the middle street
  // at z = -230 (z -320 to -140) and the back street at z = -590 (z -680 to
  // -500). Every corner of the hall's block is a crossing that opens the
  // view four ways. Low buildings stand next to the hall so that the tower
  // shows over them; the tall ones make the skyline at the edges. Sides are
  // whole multiples of 60, so that every wall is cut into 60-unit faces.
  //
  // Wall colours per building, north, east, south, west: the two sides of a
  // corner always differ, and so do the walls facing each other across a
  // street and neighbours along one.
  CityDesign design;
  auto& b = design.buildings;
  //                                west   south  east   north   top
  // The front row, north of the front street.
  b.push_back(box("front west", -580, 240, -340, 360, -210, {kMid, kLight, kDark, kLight}));
  b.push_back(box("front slab", -200, 240, -140, 360, -190, {kLight, kDark, kLight, kMid}));
  b.push_back(box("front hall", 40, 240, 160, 360, -130, {kDark, kLight, kMid, kLight}));
  b.push_back(box("front east", 340, 240, 580, 360, -170, {kLight, kDark, kMid, kDark}));
  // The middle row, between the front street and the middle street.
  b.push_back(box("west tower", -720, -200, -540, 100, -290, {kLight, kMid, kDark, kMid}));
  b.push_back(box("west slab", -200, -140, -140, 40, -150, {kMid, kDark, kMid, kLight}));
  b.push_back(box("tower hall", 40, -140, 160, 40, -90, {kDimGrey, kGrey, kDimGrey, kGrey}));
  b.push_back(box("east block", 340, -140, 520, 40, -270, {kDark, kLight, kMid, kLight}));
  // Between the middle street and the back street.
  b.push_back(box("south west", -580, -500, -340, -320, -190, {kDark, kMid, kLight, kMid}));
  b.push_back(box("south slab", -200, -500, -140, -320, -230, {kLight, kDark, kMid, kDark}));
  b.push_back(box("south hall", 40, -440, 160, -320, -110, {kMid, kLight, kDark, kLight}));
  b.push_back(box("south east", 340, -500, 520, -320, -250, {kLight, kMid, kLight, kDark}));
  // Beyond the back street; the gate closes the avenue with a dark gateway.
  b.push_back(box("back west", -520, -860, -340, -680, -250, {kMid, kDark, kLight, kDark}));
  b.push_back(box("back hall", 40, -800, 160, -680, -170, {kLight, kMid, kDark, kMid}));
  b.push_back(box("back east", 340, -860, 520, -680, -210, {kMid, kLight, kDark, kLight}));
  {
    Building gate = box("gate", -230, -960, 250, -840, -150, {kDark, kLight, kMid, kLight});
    // The north wall's faces from the east: 250 to 190 (face 10), 190 to
    // 130, 130 to 70, 70 to 10, 10 to -50, -50 to -110: the gateway is the
    // two in the avenue's middle.
    gate.black_faces = {14, 15};
    b.push_back(gate);
  }
  {
    // The wedge on the eastern skyline: its diagonal wall faces the city.
    Building wedge;
    wedge.name = "wedge";
    wedge.footprint = {{600, -200}, {720, -200}, {720, 200}, {600, -40}};
    wedge.side_faces = {0, 0, 2, 0};
    wedge.top_y = -270;
    wedge.colours = {kLight, kMid, kDark, kMid};
    wedge.slanted_colour = kDark;
    b.push_back(wedge);
  }
  // The tower stands in the middle of the hall.
  design.tower.centre = {100, -50};
  design.tower.box_colours = {kGrey, kWhite, kGrey, kWhite};
  design.tower.roof_colours = {kWhite, kGrey, kWhite, kGrey};
  return design;
}

// Lengths of the segments a side of `length` is cut into: 60 units, with one
// or two 40-unit segments at its end where 60 does not divide it.
std::vector<int> cut_side(int length) {
  int sixties = length / 60;
  int forties = 0;
  switch (length % 60) {
    case 0: break;
    case 40: forties = 1; break;
    case 20: --sixties, forties = 2; break;
    default: throw std::runtime_error("side length " + std::to_string(length) + " cannot be cut");
  }
  if (sixties < 0 || length <= 0) throw std::runtime_error("side too short");
  std::vector<int> segments(static_cast<std::size_t>(sixties), 60);
  segments.insert(segments.end(), static_cast<std::size_t>(forties), 40);
  return segments;
}

class SceneBuilder {
 public:
  int add_point(int x, int y, int z) {
    if (points_.size() >= intro::kCityPointCount) throw std::runtime_error("more than 400 points");
    points_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)});
    return static_cast<int>(points_.size()) - 1;
  }
  void add_face(int c0, int c1, int c2, int c3, uint8_t colour) {
    if (faces_.size() >= intro::kCityFaceCount) throw std::runtime_error("more than 200 faces");
    intro::CityFace face;
    face.corners = {static_cast<uint16_t>(c0), static_cast<uint16_t>(c1), static_cast<uint16_t>(c2),
                    static_cast<uint16_t>(c3)};
    face.colour = colour;
    faces_.push_back(face);
  }
  // A strip of walls around a counter-clockwise loop, `bottom_y` to
  // `top_y`. Seen from outside, the loop runs from right to left, so each
  // face starts with its top edge from the loop's next point back to this
  // one. The top edge, not the bottom: the view always tilts upward, which
  // puts a wall's top deeper in camera space than its foot, so the top edge
  // projects narrower and a near wall passes the 320-pixel rule sooner.
  void add_walls(const std::vector<MapPoint>& loop, int bottom_y, int top_y,
                 const std::vector<uint8_t>& colours) {
    const int first = static_cast<int>(points_.size());
    for (const MapPoint& p : loop) {
      add_point(p.x, bottom_y, p.z);
      add_point(p.x, top_y, p.z);
    }
    const int n = static_cast<int>(loop.size());
    for (int k = 0; k < n; ++k) {
      const int here = first + 2 * k;
      const int next = first + 2 * ((k + 1) % n);
      add_face(next + 1, here + 1, here, next, colours[static_cast<std::size_t>(k)]);
    }
  }
  intro::CityScene finish() const {
    if (points_.size() != intro::kCityPointCount || faces_.size() != intro::kCityFaceCount) {
      throw std::runtime_error("the design makes " + std::to_string(points_.size()) +
                               " points and " + std::to_string(faces_.size()) +
                               " faces, not 400 and 200");
    }
    intro::CityScene scene;
    std::copy(points_.begin(), points_.end(), scene.points.begin());
    std::copy(faces_.begin(), faces_.end(), scene.faces.begin());
    return scene;
  }

 private:
  std::vector<intro::CityPoint> points_;
  std::vector<intro::CityFace> faces_;
};

// The colour of a wall running from `a` to `b` along a counter-clockwise loop.
uint8_t wall_colour(const Building& building, MapPoint a, MapPoint b) {
  const int dx = b.x - a.x;
  const int dz = b.z - a.z;
  if (dx != 0 && dz != 0) return building.slanted_colour;
  // Outward normal (dz, -dx): north, east, south, west.
  if (dx < 0) return building.colours[0];
  if (dz > 0) return building.colours[1];
  if (dx > 0) return building.colours[2];
  return building.colours[3];
}

}  // namespace

const CityDesign& city_design() {
  static const CityDesign design = make_design();
  return design;
}

intro::CityScene build_scene(const CityDesign& design) {
  SceneBuilder scene;
  for (const Building& building : design.buildings) {
    std::vector<MapPoint> loop;
    std::vector<uint8_t> colours;
    const std::size_t corners = building.footprint.size();
    for (std::size_t side = 0; side < corners; ++side) {
      const MapPoint a = building.footprint[side];
      const MapPoint b = building.footprint[(side + 1) % corners];
      const uint8_t colour = wall_colour(building, a, b);
      const int dx = b.x - a.x;
      const int dz = b.z - a.z;
      if (building.side_faces[side] == 0) {
        if (dx != 0 && dz != 0)
          throw std::runtime_error(building.name + ": slanted side needs a face count");
        int along = 0;
        for (const int length : cut_side(std::abs(dx + dz))) {
          loop.push_back({a.x + (dx > 0   ? along
                                 : dx < 0 ? -along
                                          : 0),
                          a.z + (dz > 0   ? along
                                 : dz < 0 ? -along
                                          : 0)});
          colours.push_back(colour);
          along += length;
        }
      } else {
        const int parts = building.side_faces[side];
        for (int i = 0; i < parts; ++i) {
          if ((dx * i) % parts != 0 || (dz * i) % parts != 0) {
            throw std::runtime_error(building.name + ": slanted side does not divide evenly");
          }
          loop.push_back({a.x + dx * i / parts, a.z + dz * i / parts});
          colours.push_back(colour);
        }
      }
    }
    for (const int face : building.black_faces) colours.at(static_cast<std::size_t>(face)) = 0;
    scene.add_walls(loop, kGroundY, building.top_y, colours);
  }
  const Tower& tower = design.tower;
  const auto square = [&tower](int half) {
    const MapPoint c = tower.centre;
    return std::vector<MapPoint>{{c.x - half, c.z - half},
                                 {c.x + half, c.z - half},
                                 {c.x + half, c.z + half},
                                 {c.x - half, c.z + half}};
  };
  // Loop sides of a square: south, east, north, west.
  const auto by_side = [](const std::array<uint8_t, 4>& nesw) {
    return std::vector<uint8_t>{nesw[2], nesw[1], nesw[0], nesw[3]};
  };
  scene.add_walls(square(tower.half_width), tower.base_y, tower.box_top_y,
                  by_side(tower.box_colours));
  // The roof: its own base points on the box top, and the small top square.
  const std::vector<MapPoint> base = square(tower.half_width);
  const std::vector<MapPoint> top = square(tower.roof_top_half_width);
  int base_first = 0;
  for (const MapPoint& p : base) base_first = scene.add_point(p.x, tower.box_top_y, p.z);
  base_first -= 3;
  int top_first = 0;
  for (const MapPoint& p : top) top_first = scene.add_point(p.x, tower.roof_top_y, p.z);
  top_first -= 3;
  const std::vector<uint8_t> roof_colours = by_side(tower.roof_colours);
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    scene.add_face(base_first + next, base_first + k, top_first + k, top_first + next,
                   roof_colours[k]);
  }
  return scene.finish();
}

// ---------------------------------------------------------------------------
// The flight.

namespace {

constexpr int kStartTranslationX = 400;
constexpr int kStartTranslationZ = -1000;
constexpr int kStartHeading = 160;
constexpr int kStartTilt = 50;
constexpr int kStreetTilt = 4;
// Looking up at the tower at the end.
constexpr int kTowerLook = 36;
// A moving step goes 32 eighths (4 units) along the heading.
constexpr int kStepEighths = 32;

// A heading along the street grid as a world axis and the way it runs on it.
struct GridAxis {
  bool is_x = false;
  int sign = 1;
};
GridAxis grid_axis(int heading) {
  switch (heading) {
    case 0: return {false, 1};
    case 90: return {true, 1};
    case 180: return {false, -1};
    case 270: return {true, -1};
    default:
      throw std::runtime_error("heading " + std::to_string(heading) + " is off the street grid");
  }
}

class Flight {
 public:
  Flight() { record(); }

  // From here on every step, moving or not, tilts the view one degree
  // towards `tilt` until it gets there.
  void look(int tilt) { tilt_target_ = tilt; }
  // From here on, turning on the spot holds each degree for `steps` more
  // steps: the slow turns of the quiet opening.
  void hold_turns(int steps) { turn_hold_ = steps; }
  // Hold the position for `steps` steps.
  void stand(int steps) {
    for (int i = 0; i < steps; ++i) step(0, false);
  }
  // Hold the position until the tilt reaches its target.
  void settle() {
    while (tilt_ != tilt_target_) step(0, false);
  }
  // Turn on the spot, one degree a step; positive turns right.
  void turn(int degrees) {
    for (int i = 0; i < std::abs(degrees); ++i) turn_step(degrees > 0 ? 1 : -1);
  }
  // Fly straight on for `steps` steps.
  void go(int steps) {
    for (int i = 0; i < steps; ++i) step(0, true);
  }
  // Fly on while turning one degree a step; positive turns right.
  void arc(int degrees) {
    for (int i = 0; i < std::abs(degrees); ++i) step(degrees > 0 ? 1 : -1, true);
  }
  // Fly straight along the street until the camera passes `line` (a world x
  // flying east or west, a z flying north or south).
  void go_to(int line) {
    const GridAxis axis = grid_axis(heading_);
    while (progress_past(axis, line) < 0) go(1);
  }
  // A street corner: fly on to where it has to begin, then ease into the
  // turn flying, turn on the spot, and ease out flying, ending exactly
  // `degrees` round. It leaves the camera on `exit_line` in the street it
  // turns into (the line's world z turning into an east-west street, its x
  // turning into a north-south one). It eases in over up to `ease_in`
  // degrees and out over up to `ease_out`, less where the way to the line
  // leaves no room for them.
  void corner(int degrees, int exit_line, int ease_in, int ease_out) {
    const GridAxis approach = grid_axis(heading_);
    const auto exit_past_line = [&](int ease) {
      Flight trial = *this;
      trial.turn_corner(degrees, ease, std::min(ease, ease_out));
      return trial.progress_past(approach, exit_line);
    };
    // Within half a step of the line.
    constexpr int kNear = kStepEighths / 2;
    int ease = ease_in;
    while (ease > 0 && exit_past_line(ease) >= kNear) --ease;
    while (exit_past_line(ease) < -kNear) go(1);
    turn_corner(degrees, ease, std::min(ease, ease_out));
  }
  int steps() const { return static_cast<int>(path_.size()); }

  intro::CityPath finish() const {
    if (path_.size() != intro::kCityPathSteps) {
      throw std::runtime_error("the flight has " + std::to_string(path_.size()) +
                               " steps, not 1639");
    }
    intro::CityPath path;
    for (std::size_t i = 0; i < path_.size(); ++i) {
      path.translation_x[i] = static_cast<int16_t>(path_[i][0]);
      path.translation_z[i] = static_cast<int16_t>(path_[i][1]);
      path.heading[i] = static_cast<int16_t>(path_[i][2]);
      path.tilt[i] = static_cast<int16_t>(path_[i][3]);
    }
    return path;
  }

 private:
  // How far, in eighths, the camera is past `line` along `axis`.
  int progress_past(GridAxis axis, int line) const {
    const int position = axis.is_x ? -translation_x_ : -translation_z_;
    return axis.sign * (position - 8 * line);
  }

  // Turns to the grid heading `degrees` round; across north that is one
  // step fewer, as the heading goes from 358 straight to 0.
  void turn_corner(int degrees, int ease_in, int ease_out) {
    const int sign = degrees > 0 ? 1 : -1;
    const int target = (heading_ + degrees + 360) % 360;
    arc(sign * ease_in);
    while (turned(heading_, sign * ease_out) != target) turn_step(sign);
    arc(sign * ease_out);
  }

  void turn_step(int sign) {
    step(sign, false);
    for (int i = 0; i < turn_hold_; ++i) step(0, false);
  }

  // The heading after `degrees` steps of one degree. Headings run 0 to 358:
  // turning right past 358 goes on at 0, as the recorded flight did.
  static int turned(int heading, int degrees) {
    for (int i = 0; i < std::abs(degrees); ++i) {
      heading += degrees > 0 ? 1 : -1;
      if (heading >= 359) heading = 0;
      if (heading < 0) heading = 358;
    }
    return heading;
  }

  void step(int turn_by, bool moving) {
    heading_ = turned(heading_, turn_by);
    if (tilt_ != tilt_target_) tilt_ += tilt_target_ > tilt_ ? 1 : -1;
    if (moving) {
      // Rounded products with the program's own tables.
      translation_x_ -= (kStepEighths * intro::sine_table()[heading_] + 1024) >> 11;
      translation_z_ -= (kStepEighths * intro::cosine_table()[heading_] + 1024) >> 11;
    }
    record();
  }
  void record() { path_.push_back({translation_x_, translation_z_, heading_, tilt_}); }

  int translation_x_ = kStartTranslationX;
  int translation_z_ = kStartTranslationZ;
  int heading_ = kStartHeading;
  int tilt_ = kStartTilt;
  int tilt_target_ = kStartTilt;
  int turn_hold_ = 0;
  std::vector<std::array<int, 4>> path_;
};

}  // namespace

intro::CityPath build_path() {
  // Streets: north-south at x = -270 (west), -50 (the avenue) and 250
  // (east); east-west at z = 130 (front), -230 (middle) and -590 (back). A
  // corner eases in flying, turns on the spot and eases out flying; it
  // leaves the camera a little inside the middle of the street it turns
  // into. One path step is one tick of the song, whose phrases are two bars,
  // 192 ticks: the turn into the avenue ends as the drums come in at step
  // 768, the corners round the hall end near the phrase ends at 960 and
  // 1152, and the view goes up into the black sky as the snare comes in at
  // 1536.
  constexpr int kEaseIn = 30;
  constexpr int kEaseOut = 15;
  constexpr int kFastEaseIn = 40;
  constexpr int kFastEaseOut = 20;
  // Heading 0 to the tower from the first crossing.
  constexpr int kTowerHeading = 142;
  constexpr int kInside = 5;
  const auto inside = [](int street, int approach_sign) {
    return street - approach_sign * kInside;
  };
  constexpr int kNorth = 1, kEast = 1, kSouth = -1, kWest = -1;
  Flight flight;
  // At the crossing north-west of the hall: look up into the night, then
  // down across the crossing to the tower.
  flight.look(68);
  flight.settle();
  flight.look(kStreetTilt);
  flight.settle();
  // The quiet opening, turning slowly: swing right past the avenue into the
  // front street, west; out along it and left down the whole west street,
  // then left along the back street.
  flight.hold_turns(1);
  flight.turn(110);
  flight.corner(-90, inside(-270, kWest), kEaseIn, kEaseOut);
  flight.hold_turns(0);
  flight.corner(-90, inside(-590, kSouth), kEaseIn, kEaseOut);
  // Left up the avenue towards the hall, where the drums come in; then
  // round the hall, faster: right along the front street, right down the
  // east street, right along the middle street and right up the avenue
  // again (the heading wraps from 358 to 0).
  flight.corner(-90, inside(-50, kEast), kEaseIn, kEaseOut);
  flight.corner(90, inside(130, kNorth), kFastEaseIn, kFastEaseOut);
  flight.corner(90, inside(250, kEast), kFastEaseIn, kFastEaseOut);
  flight.corner(90, inside(-230, kSouth), kFastEaseIn, kFastEaseOut);
  flight.corner(90, inside(-50, kWest), kFastEaseIn, kFastEaseOut);
  // The end: back at the first crossing, turn slowly right to face the
  // tower, looking up at it against the black sky as the snare comes in;
  // the shutter leaves its bar where the tower stands.
  flight.go_to(130);
  flight.hold_turns(1);
  flight.turn(kTowerHeading - kTowerLook);
  flight.look(kTowerLook);
  flight.turn(kTowerLook);
  flight.settle();
  flight.stand(intro::kCityPathSteps - flight.steps());
  return flight.finish();
}

WorldPosition camera_position(const intro::CityPath& path, int step) {
  return {-path.translation_x[static_cast<std::size_t>(step)] / 8.0,
          -path.translation_z[static_cast<std::size_t>(step)] / 8.0};
}

}  // namespace city_tool

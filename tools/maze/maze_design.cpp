#include "tools/maze/maze_design.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace maze_tool {

namespace {

constexpr int kGrid = 40;
constexpr int16_t kTop = -50;
constexpr int16_t kBottom = 50;

struct Point {
  int x = 0;
  int y = 0;
};

// The maze on a map with X to the east and Y to the south, in maze units.
//
// Picture-1 walls, as polylines through grid corners; each leg is cut into
// 40-unit walls. The outer wall runs once round the whole free space: the
// gallery from the hall's north-east corner, the leg down to the avenue, the
// avenue's north side to the court with the block and the diamonds, round
// the court, back along the avenue's south side, and round the hall.
const std::vector<Point> kOuterWall = {{-640, -400},  {-480, -400}, {-480, -120}, {120, -120},
                                       {120, -400},   {680, -400},  {680, 200},   {120, 200},
                                       {120, 40},     {-640, 40},   {-640, 560},  {-1240, 560},
                                       {-1240, -440}, {-640, -440}, {-640, -400}};
// The island between the gallery, the leg, the avenue and the hall.
const std::vector<Point> kIsland = {
    {-640, -280}, {-560, -280}, {-560, -120}, {-640, -120}, {-640, -280}};
// The wall down the middle of the avenue, splitting it into two lanes.
const std::vector<Point> kMedian = {{-440, -40}, {-200, -40}};

// Picture-2 walls: the hall's eight pillars, the court's block (each a
// closed loop round a rectangle) and the three diamonds.
struct Rect {
  int x0, y0, x1, y1;
};
const std::vector<Rect> kPillars = {{-840, -200, -800, -160},   {-840, -40, -800, 0},
                                    {-840, 120, -800, 160},     {-840, 280, -800, 320},
                                    {-1040, -200, -1000, -160}, {-1040, -40, -1000, 0},
                                    {-1040, 120, -1000, 160},   {-1040, 280, -1000, 320}};
const Rect kBlock = {200, -40, 320, 120};
const std::vector<Point> kDiamondCentres = {{320, -320}, {560, -320}, {560, -80}};
constexpr int kDiamondReach = 40;

class LayoutBuilder {
 public:
  // Adds one polyline; `closed` shares its last corner with its first.
  void polyline(std::vector<Point> corners, uint8_t picture, bool closed, bool cut_to_grid) {
    std::vector<Point> points;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      const Point a = corners[i], b = corners[i + 1];
      const int length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
      const int pieces = cut_to_grid ? length / kGrid : 1;
      if (cut_to_grid && (length % kGrid != 0 || (a.x != b.x && a.y != b.y)))
        throw std::runtime_error("a grid wall leg is not a whole number of grid cells");
      for (int k = 0; k < pieces; ++k)
        points.push_back({a.x + (b.x - a.x) * k / pieces, a.y + (b.y - a.y) * k / pieces});
    }
    if (!closed) points.push_back(corners.back());
    const auto first = static_cast<uint16_t>(layout_.x.size() / 2);
    for (const Point& p : points) {
      for (const int16_t h : {kTop, kBottom}) {
        layout_.x.push_back(static_cast<int16_t>(p.x));
        layout_.y.push_back(static_cast<int16_t>(p.y));
        layout_.h.push_back(h);
      }
    }
    const auto count = static_cast<uint16_t>(points.size());
    const int walls = closed ? count : count - 1;
    for (int i = 0; i < walls; ++i) {
      // A runs ahead of B along the polyline.
      const auto b = static_cast<uint16_t>(first + i);
      const auto a = static_cast<uint16_t>(first + (i + 1) % count);
      layout_.walls.push_back({static_cast<uint16_t>(2 * a), static_cast<uint16_t>(2 * b),
                               static_cast<uint16_t>(2 * b + 1), static_cast<uint16_t>(2 * a + 1)});
      layout_.pictures.push_back(picture);
    }
  }
  void rectangle(const Rect& r) {
    polyline({{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}}, 2, true, true);
  }

  Layout take() { return std::move(layout_); }

 private:
  Layout layout_;
};

}  // namespace

Layout build_layout() {
  LayoutBuilder builder;
  builder.polyline(kOuterWall, 1, true, true);
  builder.polyline(kIsland, 1, true, true);
  builder.polyline(kMedian, 1, false, true);
  for (const Rect& pillar : kPillars) builder.rectangle(pillar);
  builder.rectangle(kBlock);
  for (const Point& c : kDiamondCentres) {
    const int r = kDiamondReach;
    builder.polyline(
        {{c.x - r, c.y}, {c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}}, 2, true,
        false);
  }
  Layout layout = builder.take();
  if (layout.x.size() != kVertices || layout.walls.size() != kWalls)
    throw std::runtime_error("the layout makes " + std::to_string(layout.x.size()) +
                             " vertices and " + std::to_string(layout.walls.size()) + " walls");
  for (int i = 0; i < kWalls; ++i) {
    if ((layout.pictures[i] == 1) != (i < kPicture1Walls))
      throw std::runtime_error("picture-1 walls must come first, 186 of them");
  }
  return layout;
}

namespace {

// The flight, built move by move. The camera's position is kept in maze
// units; an entry stores minus eight times it, in whole eighths.
class ScriptBuilder {
 public:
  void place(double x, double y, int heading) {
    x_ = x;
    y_ = y;
    heading_ = heading;
    emit();
  }
  // Turns on the spot, 2 degrees an entry.
  void turn_to(int heading, int direction) {
    while (heading_ != heading) {
      heading_ = (heading_ + 2 * direction + 360) % 360;
      emit();
    }
  }
  // Straight on along the heading (a multiple of 90) until the coordinate
  // along it reaches `target`, 16 eighths an entry or a little less; `extra`
  // entries more make it slower.
  void straight_to(double target, int extra = 0) {
    double& along = heading_ % 180 == 0 ? x_ : y_;
    const double eighths = std::abs(target - along) * 8;
    if (eighths < 1e-9) return;
    const int entries = static_cast<int>(std::ceil(eighths / 16 - 1e-9)) + extra;
    const double step = (target - along) / entries;
    for (int i = 1; i <= entries; ++i) {
      along = i == entries ? target : along + step;
      emit();
    }
  }
  // A moving turn: 2 degrees and 32 eighths an entry along the mean heading.
  void arc(int degrees) { run_arc(degrees, true); }
  // Straight on, then an arc that ends with the coordinate along the present
  // heading at `target`.
  void straight_then_arc(double target, int degrees, int extra = 0) {
    const bool along_x = heading_ % 180 == 0;
    const double before = along_x ? x_ : y_;
    const double after = run_arc(degrees, false);
    straight_to(target - (after - before), extra);
    arc(degrees);
  }
  // A gentle weave on a straight heading: `amplitude` (even) degrees to one side,
  // to the other and back, `cycles` times.
  void weave(int cycles, int amplitude) {
    for (int c = 0; c < cycles; ++c) {
      arc(amplitude);
      arc(-2 * amplitude);
      arc(amplitude);
    }
  }

  Script take() { return std::move(script_); }

 private:
  // Returns the coordinate along the starting heading's axis at the end.
  double run_arc(int degrees, bool emitting) {
    const bool along_x = heading_ % 180 == 0;
    double x = x_, y = y_;
    int heading = heading_;
    const int direction = degrees > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(degrees) / 2; ++i) {
      const double mean = (heading + direction) * std::numbers::pi / 180;
      x += 4 * std::cos(mean);
      y += 4 * std::sin(mean);
      heading = (heading + 2 * direction + 360) % 360;
      if (emitting) {
        x_ = x;
        y_ = y;
        heading_ = heading;
        emit();
      }
    }
    return along_x ? x : y;
  }
  void emit() {
    script_.x_offset.push_back(static_cast<int16_t>(std::lround(-8 * x_)));
    script_.y_offset.push_back(static_cast<int16_t>(std::lround(-8 * y_)));
    script_.heading.push_back(static_cast<int16_t>(heading_));
  }

  double x_ = 0, y_ = 0;
  int heading_ = 0;
  Script script_;
};

// The flight: from the avenue east into the court, north round the block
// and back south past the diamonds; west down the avenue's north lane into
// the hall between its pillars, round the hall's west and south sides and
// up its middle, out through the gallery, down the leg and east again along
// the avenue, where the last entries run straight on at 16 eighths an entry.
// `slower` entries are spread over the hall's two long straights.
Script fly(int weave_cycles, int slower) {
  ScriptBuilder s;
  s.place(0, 0, 0);
  s.place(-300, 0, 0);
  s.turn_to(36, 1);
  s.turn_to(0, -1);
  // Into the court, round the north of the block.
  s.straight_then_arc(155, -90);
  s.arc(90);
  s.straight_then_arc(414.75, 90);
  s.straight_to(-80);
  s.turn_to(180, 1);
  // West along the avenue's north lane, weaving a little.
  s.straight_to(380);
  s.weave(weave_cycles, 12);
  // The hall: down its west side, round the south-west pillar, up the
  // middle between the two rows of pillars, east along its north side.
  s.straight_then_arc(-1129.25, -90);
  s.straight_then_arc(406.75, -90, slower / 3);
  s.arc(-90);
  s.straight_then_arc(-338.5, 90, slower - slower / 3);
  // The gallery and the leg, then east for the end.
  s.straight_to(-519.125);
  s.turn_to(90, 1);
  s.straight_to(-86);
  s.turn_to(0, -1);
  s.straight_to(-359.125);
  return s.take();
}

}  // namespace

Script build_script() {
  // The weave and the pace of the hall's straights set the length: the
  // longest weave that leaves the straights at 15 eighths an entry or more
  // for exactly 1899 entries is the flight.
  for (int cycles = 14; cycles >= 0; --cycles) {
    for (int slower = 0; slower <= 24; ++slower) {
      Script script = fly(cycles, slower);
      if (script.heading.size() == kScriptEntries) return script;
    }
  }
  throw std::runtime_error("no weave and pace make 1899 entries");
}

}  // namespace maze_tool

// The city and its flight as we design them: buildings as footprints,
// heights and wall colours, the flight as a list of moves. city_design.cpp
// turns them into the stored scene and path tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "intro/data/city_data.h"

namespace city_tool {

inline constexpr int kGroundY = 30;

struct MapPoint {
  int x = 0;
  int z = 0;
};

// A building: a footprint loop, counter-clockwise on a map with x to the
// east (right) and z to the north (up), with walls from the ground to `top_y`.
struct Building {
  std::string name;
  std::vector<MapPoint> footprint;
  // How many faces each side is cut into; 0 cuts it into 60-unit segments
  // with 40-unit ones where the length asks for them.
  std::vector<int> side_faces;
  int top_y = 0;
  // Colours of the walls facing north (+z), east (+x), south (-z), west (-x);
  // a slanted wall takes `slanted_colour`.
  std::array<uint8_t, 4> colours{};
  uint8_t slanted_colour = 0;
  // Faces (counted along the loop from 0) painted black.
  std::vector<int> black_faces;
};

// The tower: a square box standing on a building, with a four-sided pointed
// roof narrowing to a small square.
struct Tower {
  MapPoint centre;
  int half_width = 30;
  int base_y = -90;
  int box_top_y = -190;
  int roof_top_y = -280;
  int roof_top_half_width = 5;
  // North, east, south, west.
  std::array<uint8_t, 4> box_colours{};
  std::array<uint8_t, 4> roof_colours{};
};

struct CityDesign {
  std::vector<Building> buildings;
  Tower tower;
};

const CityDesign& city_design();

// Builds the stored scene; throws std::runtime_error if the design does not
// make exactly 400 points and 200 faces or a side cannot be cut.
intro::CityScene build_scene(const CityDesign& design);

// The flight as path tables; throws std::runtime_error unless the moves make
// exactly 1639 steps.
intro::CityPath build_path();

// The camera's world position at a path step: the translation is minus
// eight times it.
struct WorldPosition {
  double x = 0;
  double z = 0;
};
WorldPosition camera_position(const intro::CityPath& path, int step);

}  // namespace city_tool

// The city's stored scene and flight path. Both files are little-endian
// signed 16-bit arrays made by tools/city:
//   city_scene.bin: 400 points (x, y, z), then 200 faces (four point indices
//                   in boundary order, then the colour);
//   city_path.bin:  four tables of 1639 entries one after another:
//                   translation x, translation z (eighths of a world unit),
//                   heading, tilt (whole degrees).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace intro {

inline constexpr int kCityPointCount = 400;
inline constexpr int kCityFaceCount = 200;
inline constexpr int kCityPathSteps = 1639;
inline constexpr std::size_t kCitySceneBytes = 2u * (3u * kCityPointCount + 5u * kCityFaceCount);
inline constexpr std::size_t kCityPathBytes = 2u * 4u * kCityPathSteps;

// World units; y grows downward (the ground is y = 30).
struct CityPoint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  friend bool operator==(const CityPoint&, const CityPoint&) = default;
};

struct CityFace {
  std::array<uint16_t, 4> corners{};
  uint8_t colour = 0;
};

struct CityScene {
  std::array<CityPoint, kCityPointCount> points;
  std::array<CityFace, kCityFaceCount> faces;
};

using CityPathTable = std::array<int16_t, kCityPathSteps>;

struct CityPath {
  CityPathTable translation_x;
  CityPathTable translation_z;
  CityPathTable heading;
  CityPathTable tilt;
};

// Decoded once from the embedded files. A file whose point index, colour or
// angle is out of range (0 to 399, 0 to 255, 0 to 360) is refused with
// std::runtime_error rather than read out of bounds later.
const CityScene& city_scene();
const CityPath& city_path();

}  // namespace intro

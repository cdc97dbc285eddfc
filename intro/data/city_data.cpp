/*
 * Turns the two embedded word arrays into the scene and the flight path. Each accessor decodes on
 * its first call and returns the same object afterwards; a failed range check throws out of that
 * call, leaving nothing stored, so the next call decodes again.
 */
#include "intro/data/city_data.h"

#include "embedded/city_path_data.h"
#include "embedded/city_scene_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {

// A file of another size stops the build, so the decoders can read their words without checking
// for the end.
static_assert(intro_data::city_scene_data.size() == kCitySceneBytes,
              "city_scene.bin has the wrong size");
static_assert(intro_data::city_path_data.size() == kCityPathBytes,
              "city_path.bin has the wrong size");

using stored::require;
using stored::signed_word_at;

CityScene decode_scene() {
  const auto& bytes = intro_data::city_scene_data;
  CityScene scene;
  // One running index serves both loops, so their order is the file's: the faces begin at word 3 *
  // 400 = 1200.
  std::size_t word = 0;
  for (CityPoint& point : scene.points) {
    point.x = signed_word_at(bytes, word++);
    point.y = signed_word_at(bytes, word++);
    point.z = signed_word_at(bytes, word++);
  }
  for (CityFace& face : scene.faces) {
    for (uint16_t& corner : face.corners) {
      const int16_t index = signed_word_at(bytes, word++);
      require(index >= 0 && index < kCityPointCount, "city scene: point index out of range");
      corner = static_cast<uint16_t>(index);
    }
    const int16_t colour = signed_word_at(bytes, word++);
    // Checked before the narrowing below, which would turn 256 into 0.
    require(colour >= 0 && colour <= 255, "city scene: colour out of range");
    face.colour = static_cast<uint8_t>(colour);
  }
  return scene;
}

CityPath decode_path() {
  const auto& bytes = intro_data::city_path_data;
  CityPath path;
  // Listed in file order; the tilt table, for example, starts at word 3 * 1639 = 4917.
  CityPathTable* tables[] = {&path.translation_x, &path.translation_z, &path.heading, &path.tilt};
  std::size_t word = 0;
  for (CityPathTable* table : tables) {
    for (int16_t& entry : *table) entry = signed_word_at(bytes, word++);
  }
  for (int step = 0; step < kCityPathSteps; ++step) {
    require(path.heading[step] >= 0 && path.heading[step] <= 360,
            "city path: heading out of range");
    require(path.tilt[step] >= 0 && path.tilt[step] <= 360, "city path: tilt out of range");
  }
  return path;
}

}  // namespace

const CityScene& city_scene() {
  static const CityScene scene = decode_scene();
  return scene;
}

const CityPath& city_path() {
  static const CityPath path = decode_path();
  return path;
}

}  // namespace intro

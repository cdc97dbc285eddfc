// Writes the city's stored data from the design in city_design.cpp:
//   make_city scene OUTPUT   the scene (intro/data/city_scene.bin)
//   make_city path OUTPUT    the flight path (intro/data/city_path.bin)
// Both are little-endian signed 16-bit arrays in the layout of
// intro/data/city_data.h.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "tools/city/city_design.h"
#include "tools/tool_files/tool_files.h"

namespace {

// Low byte first, negative values in two's complement: -90 becomes 0xFFA6 and is stored as A6 FF.
// The value must fit in 16 signed bits, or its upper bits are lost.
void put(std::vector<uint8_t>& bytes, int value) {
  const auto word = static_cast<uint16_t>(static_cast<int16_t>(value));
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

std::vector<uint8_t> scene_bytes() {
  const intro::CityScene scene = city_tool::build_scene(city_tool::city_design());
  std::vector<uint8_t> bytes;
  for (const intro::CityPoint& point : scene.points) {
    put(bytes, point.x);
    put(bytes, point.y);
    put(bytes, point.z);
  }
  // The 400 points take 6 bytes each, so the faces start at byte 2400.
  for (const intro::CityFace& face : scene.faces) {
    for (const uint16_t corner : face.corners) put(bytes, corner);
    put(bytes, face.colour);
  }
  return bytes;
}

std::vector<uint8_t> path_bytes() {
  const intro::CityPath path = city_tool::build_path();
  std::vector<uint8_t> bytes;
  // Each table is written whole before the next, not step by step. With 1639 entries of two bytes,
  // the headings start at byte 6556.
  for (const intro::CityPathTable* table :
       {&path.translation_x, &path.translation_z, &path.heading, &path.tilt}) {
    for (const int16_t entry : *table) put(bytes, entry);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string_view(argv[1]) != "scene" && std::string_view(argv[1]) != "path")) {
    std::fprintf(stderr, "usage: make_city scene|path OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  try {
    // All bytes are built before the output is opened, so a design that throws leaves an existing
    // file untouched.
    bytes = std::string_view(argv[1]) == "scene" ? scene_bytes() : path_bytes();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_city: %s\n", error.what());
    return 1;
  }
  return tool_files::write_bytes("make_city", argv[2], bytes) ? 0 : 1;
}

/*
 * Turns the embedded maze files into a layout and a flight script on the first call of their
 * accessors, and hands out the picture blocks as views without decoding them. Both decoders walk
 * their file with one running word index, so the order of the reads is the file format. The
 * static_asserts fix the file sizes, which is what keeps those unchecked word reads inside the
 * data.
 */
#include "intro/data/maze_data.h"

#include "embedded/maze_layout_data.h"
#include "embedded/maze_picture1_data.h"
#include "embedded/maze_picture2_data.h"
#include "embedded/maze_script_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {

static_assert(intro_data::maze_picture1_data.size() == kMazePictureBlockBytes,
              "maze_picture1.bin has the wrong size");
static_assert(intro_data::maze_picture2_data.size() == kMazePictureBlockBytes,
              "maze_picture2.bin has the wrong size");
static_assert(intro_data::maze_layout_data.size() == kMazeLayoutBytes,
              "maze_layout.bin has the wrong size");
static_assert(intro_data::maze_script_data.size() == kMazeScriptBytes,
              "maze_script.bin has the wrong size");

using stored::require;
using stored::signed_word_at;
using stored::word_at;

// Reads 1470 coordinates, 244 records of 8 words, the terminator and 244 picture numbers: 3667
// words, or 7334 bytes in all.
MazeLayout decode_layout() {
  const auto& bytes = intro_data::maze_layout_data;
  MazeLayout layout;
  std::size_t word = 0;
  for (auto* table : {&layout.x, &layout.y, &layout.h}) {
    for (int16_t& entry : *table) entry = signed_word_at(bytes, word++);
  }
  for (MazeWall& wall : layout.walls) {
    for (uint16_t& corner : wall.corners) {
      // References are stored doubled: 978 becomes vertex 489, the last one, while 980 or an odd
      // value is refused.
      const uint16_t reference = word_at(bytes, word++);
      require(reference % 2 == 0 && reference / 2 < kMazeVertexCount,
              "maze layout: vertex reference out of range");
      corner = static_cast<uint16_t>(reference / 2);
    }
    for (int reserved = 0; reserved < 4; ++reserved)
      require(word_at(bytes, word++) == 0, "maze layout: reserved word not zero");
  }
  require(word_at(bytes, word++) == 0xFFFF, "maze layout: no terminator after the walls");
  // The pictures come in a table of their own after the terminator, so the walls need a second
  // pass.
  for (MazeWall& wall : layout.walls) {
    const uint16_t picture = word_at(bytes, word++);
    require(picture == 1 || picture == 2, "maze layout: picture is neither 1 nor 2");
    wall.picture = static_cast<uint8_t>(picture);
  }
  return layout;
}

MazeScript decode_script() {
  const auto& bytes = intro_data::maze_script_data;
  MazeScript script;
  std::size_t word = 0;
  for (auto* table : {&script.x_offset, &script.y_offset, &script.heading}) {
    for (int16_t& entry : *table) entry = signed_word_at(bytes, word++);
  }
  for (int i = 0; i < kMazeScriptEntries; ++i) {
    require(script.y_offset[i] != kMazeScriptEnd, "maze script: end mark before its last entry");
    // This also refuses an end mark, -1, among the headings.
    require(script.heading[i] >= 0 && script.heading[i] <= 358,
            "maze script: heading out of range");
  }
  require(script.x_offset[kMazeScriptEntries] == kMazeScriptEnd &&
              script.y_offset[kMazeScriptEntries] == kMazeScriptEnd &&
              script.heading[kMazeScriptEntries] == kMazeScriptEnd,
          "maze script: no end mark after its last entry");
  return script;
}

}  // namespace

// Any number but 1 gives picture 2.
std::span<const uint8_t, kMazePictureBlockBytes> maze_picture_block(int picture) {
  return picture == 1
             ? std::span<const uint8_t, kMazePictureBlockBytes>(intro_data::maze_picture1_data)
             : std::span<const uint8_t, kMazePictureBlockBytes>(intro_data::maze_picture2_data);
}

const MazeLayout& maze_layout() {
  // If decoding throws, the static stays uninitialised and the next call decodes again.
  static const MazeLayout layout = decode_layout();
  return layout;
}

const MazeScript& maze_script() {
  static const MazeScript script = decode_script();
  return script;
}

}  // namespace intro

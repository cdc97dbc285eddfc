// The song's score: the order table and the patterns, read from a text file
// written the way a tracker shows them, one row a line:
//
//   order 0 0 1 2            pattern numbers to play, in order (may repeat)
//   pattern 0                then its 64 rows, numbered 00 to 63:
//   00 | G-2 01 F03 | A-2 02 ... | --- .. C20 | --- .. ...
//
// A cell is a note (C-1 to B-3, sharps as C#1, or --- for none), a sample
// number in decimal (01 to 31, or ..), and an effect: the command as one
// hex digit and its parameter as two (C20 sets volume 32), or ... for none.
// A '#' at the start of a word starts a comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/song/song_format.h"

namespace song {

struct Cell {
  uint8_t note = 0;
  uint8_t sample = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
};

using Pattern = std::array<Cell, kRowsPerPattern * kChannels>;

struct Score {
  std::vector<uint8_t> order;
  std::vector<Pattern> patterns;
};

// Throws std::runtime_error naming `source_name` and the line on any error.
Score parse_score(std::string_view text, const std::string& source_name);
Score read_score_file(const std::string& path);

}  // namespace song

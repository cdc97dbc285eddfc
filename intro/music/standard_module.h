// The song as a standard four-channel "M.K." module, so that the players and
// trackers of today can load it: a 20-byte title, 31 sample headers, the
// song length and a 128-entry order table, the tag, patterns of 64 rows x 4
// channels of 4 bytes, then the samples as signed 8-bit data in playing
// order. The song is mapped so that a standard player plays what the Gravis
// UltraSound player plays; the points where the two cannot agree are named
// in standard_module.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace intro {

// `song` is a module in the program's own format. Whatever it holds, the
// result is a well-formed standard module; fields out of the format's range
// are bounded as standard_module.cpp says.
std::vector<uint8_t> export_standard_module(std::span<const uint8_t> song);

}  // namespace intro

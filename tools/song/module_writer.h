// Builds the song module image from the score and the samples.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/song/instruments.h"
#include "tools/song/score.h"

namespace song {

// Layout: the sample table, song length, highest pattern number, order
// table, eight unread bytes, the patterns, then each sample back to front on
// a 16-byte boundary with 00h in the gaps. Unused sample entries point just
// past the end of the file. Throws std::runtime_error if the song breaks a
// limit the players rely on.
std::vector<uint8_t> build_module(const Score& score, const std::vector<SampleData>& samples);

}  // namespace song

// A 64-bit hash of a shown picture, its palette indices and its colours: two
// frames that look the same on the monitor hash the same, and a change of
// one pixel or one palette entry changes the hash. The golden frame tests
// and the show benchmark take it.
#pragma once

#include <cstdint>

#include "frontend/session/frame.h"

namespace frontend {

uint64_t hash_frame(const Frame& frame);

}  // namespace frontend

// The song module image that the intro carries: byte for byte the content of
// the scratch file that the players load.
#pragma once

#include <cstdint>
#include <span>

#include "intro/show/program_constants.h"

namespace intro {

std::span<const uint8_t, kSongModuleBytes> song_module_image();

}  // namespace intro

// The song module image that the intro carries: byte for byte the content of
// the scratch file that the players load.
#pragma once

#include <cstdint>
#include <span>

namespace intro {

std::span<const uint8_t> song_module_image();

}  // namespace intro

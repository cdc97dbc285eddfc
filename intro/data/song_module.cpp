#include "intro/data/song_module.h"

#include "embedded/song_module_data.h"

namespace intro {

std::span<const uint8_t> song_module_image() { return intro_data::song_module_data; }

}  // namespace intro

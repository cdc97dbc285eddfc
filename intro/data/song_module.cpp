/*
 * Hands out the embedded song module as a view of fixed size, which is checked at compile time.
 */
#include "intro/data/song_module.h"

#include "embedded/song_module_data.h"

namespace intro {

static_assert(intro_data::song_module_data.size() == kSongModuleBytes,
              "the song module image must be as large as the staged file");

std::span<const uint8_t, kSongModuleBytes> song_module_image() {
  return intro_data::song_module_data;
}

}  // namespace intro

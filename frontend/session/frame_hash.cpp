/*
 * Feeds the pixels and then the palette to one hasher, whose lanes carry over, so swapping the two
 * calls would change the hashes.
 */
#include "frontend/session/frame_hash.h"

#include "frontend/session/frame.h"

namespace frontend {

uint64_t hash_frame(const Frame& frame) {
  static_assert(sizeof(Rgb) == 3, "the palette is hashed as its bytes");
  FrameHasher hasher;
  hasher.mix(frame.pixels.data(), frame.pixels.size());
  hasher.mix(reinterpret_cast<const uint8_t*>(frame.palette.data()), sizeof frame.palette);
  return hasher.result();
}

}  // namespace frontend

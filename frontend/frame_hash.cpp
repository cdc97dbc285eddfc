/*
 * Reduces a frame to one 64-bit number, taking the pixels first and then the palette, so that a
 * change of palette alone counts too. Both pass through the same four lanes, which are folded
 * together at the end.
 */
#include "frontend/frame_hash.h"

#include <cstring>

namespace frontend {

namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;

// FNV-1a over 64-bit words in four independent lanes, so that the
// multiplications need not wait for each other.
struct Lanes {
  uint64_t lane[4] = {0xCBF29CE484222325ull, 1, 2, 3};

  void mix(const uint8_t* bytes, size_t size) {
    // Of 45 bytes, 32 go round the four lanes, then one 8-byte word and five single bytes go into
    // lane 0.
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      for (int i = 0; i < 4; ++i) {
        uint64_t word;
        // The copy allows any alignment; the word has the host's byte order, and so the hash
        // depends on it.
        std::memcpy(&word, bytes + at + 8 * i, 8);
        lane[i] = (lane[i] ^ word) * kPrime;
      }
    }
    for (; at + 8 <= size; at += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      lane[0] = (lane[0] ^ word) * kPrime;
    }
    for (; at < size; ++at) lane[0] = (lane[0] ^ bytes[at]) * kPrime;
  }
  uint64_t result() const {
    uint64_t hash = 0;
    for (const uint64_t value : lane) hash = (hash ^ value) * kPrime;
    return hash;
  }
};

}  // namespace

uint64_t hash_frame(const Frame& frame) {
  static_assert(sizeof(Rgb) == 3, "the palette is hashed as its bytes");
  Lanes lanes;
  lanes.mix(frame.pixels.data(), frame.pixels.size());
  lanes.mix(reinterpret_cast<const uint8_t*>(frame.palette.data()), sizeof frame.palette);
  return lanes.result();
}

}  // namespace frontend

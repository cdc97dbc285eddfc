#include "frontend/testing/frame_hash.h"

#include <cstring>

namespace frontend {

namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;

// FNV-1a over 64-bit words in four independent lanes, so that the
// multiplications need not wait for each other.
struct Lanes {
  uint64_t lane[4] = {0xCBF29CE484222325ull, 1, 2, 3};

  void mix(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    // The lanes in locals: kept in the object, every step would store them,
    // since the byte reads might read them.
    uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
    for (; at + 32 <= size; at += 32) {
      uint64_t words[4];
      std::memcpy(words, bytes + at, sizeof words);
      a = (a ^ words[0]) * kPrime;
      b = (b ^ words[1]) * kPrime;
      c = (c ^ words[2]) * kPrime;
      d = (d ^ words[3]) * kPrime;
    }
    lane[0] = a;
    lane[1] = b;
    lane[2] = c;
    lane[3] = d;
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

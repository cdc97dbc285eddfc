// A 64-bit hash of a shown picture, its palette indices and its colours: two
// frames that look the same on the monitor hash the same, and a change of
// one pixel or one palette entry changes the hash. Frame::capture works it out
// while it takes the picture; the golden frame tests and the show benchmark
// compare it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace frontend {

struct Frame;

// FNV-1a over 64-bit words in four independent lanes, so that the
// multiplications need not wait for each other. Keep it in a local: kept in
// an object that byte stores might reach, every step would store the lanes.
class FrameHasher {
 public:
  // 32 bytes, as four words read from them with memcpy.
  void mix(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3) {
    lanes_[0] = (lanes_[0] ^ w0) * kPrime;
    lanes_[1] = (lanes_[1] ^ w1) * kPrime;
    lanes_[2] = (lanes_[2] ^ w2) * kPrime;
    lanes_[3] = (lanes_[3] ^ w3) * kPrime;
  }
  // `size` bytes: their runs of 32 as above, what is left over into the
  // first lane, words first, then bytes.
  void mix(const uint8_t* bytes, size_t size) {
    const auto word_at = [bytes](size_t at) {
      uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      return word;
    };
    // The lanes in a local copy: in this object, every step would store them,
    // since the byte reads might read them.
    FrameHasher local = *this;
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      local.mix(word_at(at), word_at(at + 8), word_at(at + 16), word_at(at + 24));
    }
    uint64_t& first = local.lanes_[0];
    for (; at + 8 <= size; at += 8) first = (first ^ word_at(at)) * kPrime;
    for (; at < size; ++at) first = (first ^ bytes[at]) * kPrime;
    *this = local;
  }
  uint64_t result() const {
    uint64_t hash = 0;
    for (const uint64_t lane : lanes_) hash = (hash ^ lane) * kPrime;
    return hash;
  }

 private:
  static constexpr uint64_t kPrime = 0x100000001B3ull;
  uint64_t lanes_[4] = {0xCBF29CE484222325ull, 1, 2, 3};
};

// The hash of a frame's pixels, then its palette's bytes. For a captured
// frame it equals Frame::hash.
uint64_t hash_frame(const Frame& frame);

}  // namespace frontend

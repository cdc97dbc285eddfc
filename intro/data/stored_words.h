// What the decoders of the stored files share: their little-endian 16-bit
// words, and the check of what they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace intro::stored {

// Word `index` (counted in words) of `bytes`.
inline uint16_t word_at(std::span<const uint8_t> bytes, std::size_t index) {
  return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}
inline int16_t signed_word_at(std::span<const uint8_t> bytes, std::size_t index) {
  return static_cast<int16_t>(word_at(bytes, index));
}

// A stored file that is not what its reader expects is an error in the build.
inline void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace intro::stored

/*
 * Copies the picture and hashes it in one pass, then adds the palette, so the hash covers both
 * indices and colours.
 */
#include "frontend/session/frame.h"

#include <cstring>

#include "frontend/session/frame_hash.h"

namespace frontend {

void Frame::capture(const pc::Vga& vga, pc::Picos now) {
  static_assert(sizeof(Rgb) == 3, "the palette is hashed as its bytes");
  FrameHasher hasher;
  uint8_t* out = pixels.data();
  // Each call brings 32 pixels; 2000 of them fill 320 x 200.
  vga.scan_blocks([&](uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3) {
    std::memcpy(out, &w0, 8);
    std::memcpy(out + 8, &w1, 8);
    std::memcpy(out + 16, &w2, 8);
    std::memcpy(out + 24, &w3, 8);
    out += 32;
    hasher.mix(w0, w1, w2, w3);
  });
  const auto& dac = vga.dac();
  // (memcmp: the arrays' operator== compares them byte by byte.)
  if (!palette_converted_ || std::memcmp(dac.data(), converted_dac_.data(), sizeof dac) != 0) {
    for (size_t index = 0; index < palette.size(); ++index) {
      palette[index] = {dac_to_8bit(dac[index][0]), dac_to_8bit(dac[index][1]),
                        dac_to_8bit(dac[index][2])};
    }
    // Kept unscaled, for the next capture to compare with.
    converted_dac_ = dac;
    palette_converted_ = true;
  }
  // Hashed even when not converted again, since each capture starts a new hasher.
  hasher.mix(reinterpret_cast<const uint8_t*>(palette.data()), sizeof palette);
  hash = hasher.result();
  time = now;
}

}  // namespace frontend

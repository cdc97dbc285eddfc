// A picture as the monitor showed it at one vertical retrace: 320 x 200
// palette indices and the DAC's 256 colours scaled to 8 bits. This indexed
// frame is what every output takes (window, PNG shots, frame checks); scaling
// happens only when it is presented.
#pragma once

#include <array>
#include <cstdint>

#include "machine/time.h"
#include "machine/vga.h"

namespace frontend {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 6-bit DAC value (0 to 63) as an 8-bit one, 63 giving 255.
constexpr uint8_t dac_to_8bit(uint8_t value) {
  return static_cast<uint8_t>(((value & 0x3F) * 255 + 31) / 63);
}

struct Frame {
  static constexpr int kWidth = pc::Vga::kWidth;
  static constexpr int kHeight = pc::Vga::kHeight;

  std::array<uint8_t, kWidth * kHeight> pixels{};
  std::array<Rgb, 256> palette{};
  pc::Picos time = 0;  // the retrace that latched it
  // hash_frame of the picture as capture took it (frame_hash.h), worked out
  // in the same pass; a frame made or changed by hand hashes with hash_frame.
  uint64_t hash = 0;

  // Takes the picture of the retrace at `now`; call it from Vga::Monitor.
  // The palette is converted again only when the DAC changed since the last
  // capture into this frame.
  void capture(const pc::Vga& vga, pc::Picos now);
  Rgb colour_at(int x, int y) const { return palette[pixels[y * kWidth + x]]; }

 private:
  std::array<std::array<uint8_t, 3>, 256> converted_dac_{};
  bool palette_converted_ = false;
};

}  // namespace frontend

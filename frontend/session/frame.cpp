#include "frontend/session/frame.h"

namespace frontend {

void Frame::capture(const pc::Vga& vga, pc::Picos now) {
  vga.scanout(pixels.data());
  const auto& dac = vga.dac();
  for (size_t index = 0; index < palette.size(); ++index) {
    palette[index] = {dac_to_8bit(dac[index][0]), dac_to_8bit(dac[index][1]),
                      dac_to_8bit(dac[index][2])};
  }
  time = now;
}

}  // namespace frontend

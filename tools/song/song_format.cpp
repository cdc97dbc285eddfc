#include "tools/song/song_format.h"

#include <array>
#include <cstddef>

namespace song {

int period_for_note(int note) {
  static constexpr std::array<int, kMaxNote> kPeriods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
      428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
      214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  return kPeriods.at(static_cast<std::size_t>(note - 1));
}

double playback_rate_hz(int period) { return 7'159'090.5 / (2.0 * period); }

}  // namespace song

/*
 * Looks up the period of a note and converts periods to playback rates.
 */
#include "tools/song/song_format.h"

#include <stdexcept>

namespace song {

int period_for_note(int note) {
  if (note < 1 || note > kMaxNote) throw std::out_of_range("a note is 1 to 36");
  return format::kPeriods[static_cast<size_t>(note)];
}

// Halving the period doubles the rate; callers must keep period 0 out.
double playback_rate_hz(int period) { return 7'159'090.5 / (2.0 * period); }

}  // namespace song

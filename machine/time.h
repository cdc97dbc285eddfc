// Virtual time of the emulated machine: a 64-bit count of picoseconds since
// power-on. Nothing in the machine reads the host's clock; time moves only when
// the program waits (retrace polls, idle waits, BIOS key waits).
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

using Picos = int64_t;

inline constexpr Picos kPicosPerSecond = 1'000'000'000'000;
inline constexpr Picos kPicosPerMicrosecond = 1'000'000;
inline constexpr Picos kNever = std::numeric_limits<Picos>::max();

// Wide enough for count x period x picoseconds per second.
__extension__ using WideInt = __int128;

// The moment of the `count`-th period of a clock whose period is
// `period_num / period_den` seconds, counted from its epoch. Periodic sources
// compute every event from the epoch so that no rounding error accumulates.
constexpr Picos periods_to_picos(int64_t count, int64_t period_num, int64_t period_den) {
  return static_cast<Picos>(static_cast<WideInt>(count) * period_num * kPicosPerSecond /
                            period_den);
}

// The number of whole periods that have passed at `elapsed` since the epoch.
constexpr int64_t picos_to_periods(Picos elapsed, int64_t period_num, int64_t period_den) {
  return static_cast<int64_t>(static_cast<WideInt>(elapsed) * period_den /
                              (static_cast<WideInt>(period_num) * kPicosPerSecond));
}

constexpr double picos_to_seconds(Picos t) { return static_cast<double>(t) / kPicosPerSecond; }

}  // namespace pc

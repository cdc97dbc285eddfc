// Ties virtual time to the wall clock for the live run. Virtual time may run
// ahead by a small lead, so that the sound card's output is queued before the
// sound device needs it; when it is further ahead the run sleeps back down to
// the low mark, so that it sleeps in few, longer naps. When it falls behind
// by much (the machine was busy elsewhere), the pace starts afresh rather
// than racing to catch up.
#pragma once

#include <chrono>

#include "machine/time.h"

namespace frontend {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    pc::Picos low_lead;   // sleep down to this lead...
    pc::Picos high_lead;  // ...once the lead exceeds this
    pc::Picos max_lag;    // start afresh when behind by more
  };
  static constexpr pc::Picos kPicosPerMs = pc::kPicosPerSecond / 1000;
  static constexpr Limits kLive{30 * kPicosPerMs, 45 * kPicosPerMs, 250 * kPicosPerMs};

  explicit Pacer(Limits limits = kLive) : limits_(limits) {}

  void start(pc::Picos virtual_now, Clock::time_point wall_now);
  bool started() const { return started_; }
  // How long to sleep at `virtual_now`, the wall clock reading `wall_now`.
  std::chrono::nanoseconds delay(pc::Picos virtual_now, Clock::time_point wall_now);

 private:
  Limits limits_;
  bool started_ = false;
  pc::Picos virtual_start_ = 0;
  Clock::time_point wall_start_{};
};

}  // namespace frontend

// Ties virtual time to real time for the live run. Virtual time may run ahead
// by a small lead, so that the sound card's output is queued before the sound
// device needs it; when it is further ahead the run sleeps back down to the
// low mark, so that it sleeps in few, longer naps.
//
// While sound plays, the lead is what the device still has queued: the
// device's sample clock paces the run, so its queue neither runs dry nor
// grows when that clock and the wall clock drift apart. Without sound the
// lead is measured against the wall clock; when the run falls behind that by
// much (the machine was busy elsewhere), the pace starts afresh rather than
// racing to catch up.
//
// The pacer reads the wall clock itself, at the moment it decides: a reading
// taken by the caller before a pause would count the pause as a lead.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "machine/time.h"

namespace frontend {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  using WallClock = std::function<Clock::time_point()>;

  struct Limits {
    pc::Picos low_lead;   // sleep down to this lead...
    pc::Picos high_lead;  // ...once the lead exceeds this
    pc::Picos max_lag;    // start afresh when behind the wall clock by more
  };
  static constexpr pc::Picos kPicosPerMs = pc::kPicosPerSecond / 1000;
  static constexpr Limits kLive{30 * kPicosPerMs, 45 * kPicosPerMs, 250 * kPicosPerMs};

  explicit Pacer(Limits limits = kLive, WallClock wall_clock = Clock::now)
      : limits_(limits), wall_clock_(std::move(wall_clock)) {}

  // The pace begins at `virtual_now`, or begins again after a pause (virtual
  // time stood still while the wall clock went on): from the next delay on
  // the run keeps pace at once, neither sleeping the pause off nor racing.
  void start(pc::Picos virtual_now);
  // How long to sleep at `virtual_now`, the sound device holding
  // `queued_sound` (nothing: no sound plays).
  std::chrono::nanoseconds delay(pc::Picos virtual_now,
                                 std::optional<pc::Picos> queued_sound = std::nullopt);

 private:
  void start_at(pc::Picos virtual_now, Clock::time_point wall_now);

  Limits limits_;
  WallClock wall_clock_;
  bool started_ = false;
  pc::Picos virtual_start_ = 0;
  Clock::time_point wall_start_{};
};

}  // namespace frontend

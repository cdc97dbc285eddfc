/*
 * Works out how long the run should sleep, from the sound still queued or else from the wall clock
 * measured against a common starting point. Until start is called, the delay is zero.
 */
#include "frontend/session/pacer.h"

namespace frontend {

void Pacer::start(pc::Picos virtual_now) { start_at(virtual_now, wall_clock_()); }

void Pacer::start_at(pc::Picos virtual_now, Clock::time_point wall_now) {
  started_ = true;
  virtual_start_ = virtual_now;
  wall_start_ = wall_now;
}

std::chrono::nanoseconds Pacer::delay(pc::Picos virtual_now,
                                      std::optional<pc::Picos> queued_sound) {
  if (!started_) return {};
  const Clock::time_point wall_now = wall_clock_();
  pc::Picos lead = 0;
  if (queued_sound) {
    // The wall clock's reckoning follows the device, so that it takes over
    // from here should the sound stop.
    lead = *queued_sound;
    start_at(virtual_now - lead, wall_now);
  } else {
    const pc::Picos wall_elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall_now - wall_start_).count() * 1000;
    // Negative when the run is behind the wall clock.
    lead = (virtual_now - virtual_start_) - wall_elapsed;
    if (lead < -limits_.max_lag) {
      start_at(virtual_now, wall_now);
      return {};
    }
  }
  if (lead <= limits_.high_lead) return {};
  // Picoseconds to nanoseconds: with kLive, a lead of 50 ms sleeps 20 ms, while one of 40 ms does
  // not sleep.
  return std::chrono::nanoseconds((lead - limits_.low_lead) / 1000);
}

}  // namespace frontend

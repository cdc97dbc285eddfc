// What a frontend adds to a run of the intro beyond the console: a window
// that shows the emulated screen, a sound device, keys and a pace tied to the
// wall clock. The headless run uses this class as it stands: nothing is
// shown or heard, and virtual time runs as fast as the CPU allows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "frontend/session/frame.h"
#include "frontend/session/options.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace frontend {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The show starts at `now` (the player is about to start, or with
  // --start-at the part or the moment named has come), and has ended (the
  // player has stopped, or the run ends without one).
  virtual void show_started(pc::Picos now) { (void)now; }
  virtual void show_ended() {}
  // A visual part starts, or has ended (named as the show's table names it).
  virtual void part_started(std::string_view part) { (void)part; }
  virtual void part_ended(std::string_view part) { (void)part; }

  // Whether frame_shown is wanted at this retrace. It is called at a retrace
  // at which it is wanted when the picture may have changed since the one it
  // was last given (a frontend may want none for a while), and at the first
  // one shown.
  virtual bool wants_frames() const { return false; }
  virtual void frame_shown(const Frame& frame) { (void)frame; }

  // The sound card's output, as the machine's host receives it.
  virtual void audio_format(const pc::AudioFormat& format) { (void)format; }
  virtual void audio_samples(std::span<const uint8_t> bytes) { (void)bytes; }

  // Virtual time has moved on to `now`: keep pace, feed the keys pressed.
  // Gives an exit code when the user ends the run (the window closed, or a
  // seek asked for).
  virtual std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) {
    (void)machine, (void)now;
    return std::nullopt;
  }

  // After a run that a seek ended: where the next run, started again with
  // the same answers, is to be seen from (once; nothing when no seek was
  // asked for).
  virtual std::optional<StartAt> take_seek() { return std::nullopt; }
};

}  // namespace frontend

// What the machine needs from the world it runs in: a console for DOS text
// output and typed characters, a place for the sound cards' output, and a
// chance to pace and feed input as virtual time moves on. The frontends
// implement it; the machine never touches the host's screen, sound or clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "machine/time.h"

namespace pc {

// Sample format of a sound card's output: 8-bit samples are unsigned (80h is
// silence), 16-bit samples signed little-endian; stereo frames are left, right.
struct AudioFormat {
  int rate_hz = 0;
  int channels = 0;
  int bits = 0;
  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

class Host {
 public:
  virtual ~Host() = default;
  // Text written by DOS (print string) to the console.
  virtual void console_write(std::string_view bytes) = 0;
  // The next character typed at the console, waiting for it if need be;
  // nothing once the console's input has ended.
  virtual std::optional<uint8_t> console_read() = 0;
  // Virtual time has moved on to `now`. A live host sleeps here to keep pace
  // with the wall clock and feeds the keys pressed meanwhile.
  virtual void time_advanced(Picos now) { (void)now; }
  // A sound card's output: the format whenever it changes, then samples.
  virtual void audio_format(const AudioFormat& format) { (void)format; }
  virtual void audio_samples(std::span<const uint8_t> bytes) { (void)bytes; }
};

}  // namespace pc

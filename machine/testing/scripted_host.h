// A host for tests: typed characters come from a script, console output and
// sound are collected, nothing is paced.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"

namespace pc::testing {

// Thrown when a run goes on past the host's time limit: a program that waits
// for something that never comes (ticks, a key) fails its test instead of
// spinning for ever.
struct TimeLimitExceeded {
  Picos limit = 0;
};

class ScriptedHost : public Host {
 public:
  explicit ScriptedHost(std::string_view typed = {}) : typed_(typed.begin(), typed.end()) {}

  void console_write(std::string_view bytes) override { console.append(bytes); }
  void time_advanced(Picos now) override {
    if (now > time_limit) throw TimeLimitExceeded{time_limit};
  }
  std::optional<uint8_t> console_read() override {
    if (typed_.empty()) return std::nullopt;
    const uint8_t next = static_cast<uint8_t>(typed_.front());
    typed_.pop_front();
    return next;
  }
  void audio_format(const AudioFormat& new_format) override { format = new_format; }
  void audio_samples(std::span<const uint8_t> bytes) override {
    audio.insert(audio.end(), bytes.begin(), bytes.end());
  }
  void type(std::string_view more) { typed_.insert(typed_.end(), more.begin(), more.end()); }

  // Virtual time after which the run is given up.
  Picos time_limit = 600 * kPicosPerSecond;
  std::string console;
  AudioFormat format;
  std::vector<uint8_t> audio;

 private:
  std::deque<char> typed_;
};

}  // namespace pc::testing

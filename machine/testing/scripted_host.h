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

class ScriptedHost : public Host {
 public:
  explicit ScriptedHost(std::string_view typed = {}) : typed_(typed.begin(), typed.end()) {}

  void console_write(std::string_view bytes) override { console.append(bytes); }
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

  std::string console;
  AudioFormat format;
  std::vector<uint8_t> audio;

 private:
  std::deque<char> typed_;
};

}  // namespace pc::testing

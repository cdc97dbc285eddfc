// A console for tests and benchmarks: typed bytes from a script, output
// collected, an interrupt that the test raises itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/session/console.h"

namespace frontend::testing {

class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::string_view typed = {}) : typed_(typed) {}

  void write(std::string_view bytes) override { output.append(bytes); }
  std::optional<uint8_t> read() override {
    if (interrupt_at_end && next_ == typed_.size()) interrupt = true;
    if (interrupt || next_ == typed_.size()) return std::nullopt;
    return static_cast<uint8_t>(typed_[next_++]);
  }
  bool interrupted() const override { return interrupt; }

  std::string output;
  bool interrupt = false;
  // The user presses Ctrl-C once the script is used up.
  bool interrupt_at_end = false;

 private:
  std::string typed_;
  size_t next_ = 0;
};

}  // namespace frontend::testing

// The text console outside the window: where the program's DOS text goes,
// where the dialog's keys come from, and where the user can interrupt the run
// (Ctrl-C, or a signal sent to the process).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace frontend {

class Console {
 public:
  virtual ~Console() = default;
  // The bytes exactly as the program wrote them.
  virtual void write(std::string_view bytes) = 0;
  // The next byte typed, waiting for it; nothing once the input has ended or
  // the run was interrupted meanwhile.
  virtual std::optional<uint8_t> read() = 0;
  // Whether the user has asked the run to stop.
  virtual bool interrupted() const = 0;
  // The run's exit code after that: 128 + the number of the signal that
  // asked, as a shell shows it (130 for Ctrl-C).
  virtual int interrupt_exit_code() const { return 130; }
};

}  // namespace frontend

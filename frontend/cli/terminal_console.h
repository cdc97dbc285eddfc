// The process's own terminal as the console: DOS text to stdout as it comes,
// keys from stdin one byte at a time. When stdin is a terminal it is put into
// non-canonical mode without echo for the run, so that a key acts without
// Enter and is not shown (Ctrl-C still sends SIGINT); the old settings come
// back when the console is destroyed. From a pipe or a file the bytes are
// read as they stand.
#pragma once

#include <termios.h>

#include "frontend/cli/stop_signals.h"
#include "frontend/session/abrupt_end.h"
#include "frontend/session/console.h"

namespace frontend {

class TerminalConsole final : public Console {
 public:
  TerminalConsole(const StopSignals& signals, int input_fd = 0, int output_fd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void write(std::string_view bytes) override;
  std::optional<uint8_t> read() override;
  bool interrupted() const override { return signals_.raised(); }
  int interrupt_exit_code() const override { return 128 + signals_.signal_number(); }

 private:
  void restore();

  const StopSignals& signals_;
  int input_fd_;
  int output_fd_;
  bool terminal_changed_ = false;
  termios saved_{};
  AbruptEndCleanup abrupt_end_{[this] { restore(); }};
};

}  // namespace frontend

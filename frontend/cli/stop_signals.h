// The signals whose default action ends the process (HUP, INT, QUIT, TERM,
// USR1, USR2, ALRM, PIPE) as a request to end the run: the handler only
// notes the first signal and wakes a waiting read; the run ends at the
// program's next wait and cleans up (the music stops, the scratch file and
// the private directory go, the terminal gets its settings back). Then
// end_by_signal ends the process by that signal, so that its parent sees it
// (a shell shows 128 + its number). One instance at a time; the old handlers
// come back when it is destroyed.
#pragma once

#include <array>
#include <csignal>

namespace frontend {

class StopSignals {
 public:
  static constexpr std::array<int, 8> kSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                                  SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool raised() const { return signal_number() != 0; }
  // The first signal that arrived, 0 while none has.
  int signal_number() const;
  // Becomes readable when a signal has arrived, for poll().
  int wake_fd() const { return pipe_[0]; }

 private:
  int pipe_[2] = {-1, -1};
  std::array<struct sigaction, kSignals.size()> old_{};
};

// Ends the process by `signal_number` with the signal's default action.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace frontend

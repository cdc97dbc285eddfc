// SIGINT and SIGTERM as a request to end the run: the handler only notes the
// signal and wakes a waiting read, the run ends at the program's next wait.
// SIGPIPE is ignored, so that a closed stdout does not kill the program before
// it has cleaned up. One instance at a time; the old handlers come back when
// it is destroyed.
#pragma once

#include <csignal>

namespace frontend {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool raised() const;
  // Becomes readable when a signal has arrived, for poll().
  int wake_fd() const { return pipe_[0]; }

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
  struct sigaction old_pipe_ {};
};

}  // namespace frontend

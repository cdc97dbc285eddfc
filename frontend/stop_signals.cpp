#include "frontend/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace frontend {

namespace {

volatile std::sig_atomic_t g_raised = 0;
int g_wake_write_fd = -1;

extern "C" void note_stop_signal(int) {
  const int saved_errno = errno;
  g_raised = 1;
  const char byte = 1;
  // The pipe is non-blocking: once a byte is waiting, more need not fit.
  [[maybe_unused]] const ssize_t written = ::write(g_wake_write_fd, &byte, 1);
  errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  g_raised = 0;
  g_wake_write_fd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns, and the caller looks at raised().
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &old_int_);
  sigaction(SIGTERM, &action, &old_term_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
  g_wake_write_fd = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

bool StopSignals::raised() const { return g_raised != 0; }

}  // namespace frontend

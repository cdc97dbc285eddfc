#include "frontend/cli/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace frontend {

namespace {

volatile std::sig_atomic_t g_signal_number = 0;
int g_wake_write_fd = -1;

extern "C" void note_stop_signal(int signal_number) {
  const int saved_errno = errno;
  if (g_signal_number == 0) g_signal_number = signal_number;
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
  g_signal_number = 0;
  g_wake_write_fd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  // While one handler runs, the others wait.
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  // No SA_RESTART: a blocking call returns, and the caller looks at raised().
  action.sa_flags = 0;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &old_[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  g_wake_write_fd = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

int StopSignals::signal_number() const { return g_signal_number; }

void end_by_signal(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  // Only a signal whose default is not to end the process gets here.
  std::_Exit(128 + signal_number);
}

}  // namespace frontend

/*
 * Passes bytes between the run and two file descriptors, and waits for a key and a stop signal
 * together. The settings saved by the constructor are put back by restore, which the destructor
 * and the abrupt-end cleanup share; its flag makes a second call harmless.
 */
#include "frontend/cli/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace frontend {

TerminalConsole::TerminalConsole(const StopSignals& signals, int input_fd, int output_fd)
    : signals_(signals), input_fd_(input_fd), output_fd_(output_fd) {
  if (::isatty(input_fd_) && ::tcgetattr(input_fd_, &saved_) == 0) {
    termios keys = saved_;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_lflag |= ISIG;
    // A read waits for one byte, with no timeout.
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    // TCSANOW keeps what was typed ahead.
    terminal_changed_ = ::tcsetattr(input_fd_, TCSANOW, &keys) == 0;
  }
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::restore() {
  if (terminal_changed_) ::tcsetattr(input_fd_, TCSANOW, &saved_);
  terminal_changed_ = false;
}

void TerminalConsole::write(std::string_view bytes) {
  // DOS's print string reports nothing; a console that is gone loses the text.
  while (!bytes.empty()) {
    const ssize_t written = ::write(output_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // A write may take part of the text: after 4 of 10 bytes, the other 6 go round again.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

std::optional<uint8_t> TerminalConsole::read() {
  for (;;) {
    if (signals_.raised()) return std::nullopt;
    // A signal that lands between the check above and poll has left a byte in the pipe, so poll
    // returns at once.
    pollfd waits[2] = {{input_fd_, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (signals_.raised()) return std::nullopt;
    if (waits[0].revents == 0) continue;
    uint8_t byte = 0;
    const ssize_t count = ::read(input_fd_, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return std::nullopt;  // end of input, or an input that cannot be read
  }
}

}  // namespace frontend

// Some ends leave no way to unwind: once its connection to the X server has
// broken, Xlib lets none of its calls return, and its handler must end the
// process. What has to happen even then (the private directory removed, the
// terminal's settings restored, the captures completed) is registered here
// by the objects that own it, and end_abruptly runs it, newest first, before
// the process exits.
#pragma once

#include <functional>
#include <string_view>

namespace frontend {

// Writes `message` (one line) to stderr, runs every registered cleanup and
// exits with `exit_code` at once, without unwinding or running destructors.
[[noreturn]] void end_abruptly(int exit_code, std::string_view message);

class AbruptEndCleanup {
 public:
  explicit AbruptEndCleanup(std::function<void()> action);
  ~AbruptEndCleanup();
  AbruptEndCleanup(const AbruptEndCleanup&) = delete;
  AbruptEndCleanup& operator=(const AbruptEndCleanup&) = delete;

 private:
  friend void end_abruptly(int exit_code, std::string_view message);
  std::function<void()> action_;
};

}  // namespace frontend

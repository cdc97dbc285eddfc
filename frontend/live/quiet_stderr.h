// The sound and display libraries that SDL loads write their own diagnostics
// to stderr while SDL tries them (ALSA's lines when there is no sound card,
// Wayland's when XDG_RUNTIME_DIR is unset). While an instance lives, stderr
// goes to /dev/null; the program then says in one line of its own what
// failed and what to do.
#pragma once

namespace frontend {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace frontend

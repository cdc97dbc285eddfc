// appgen on the real terminal: the console drawn with ncursesw, keys from the
// keyboard as BIOS codes, pauses on the wall clock.
#pragma once

#include <functional>

#include "appgen/console/console.h"

namespace appgen {

struct TerminalOptions {
  // How long a lone Esc waits for the rest of a key sequence. The ESCDELAY
  // environment variable, when set, takes precedence.
  int escape_delay_ms = 25;
};

// Runs `program` on the terminal and returns the exit code: 0 when the
// program returns, the code of a ProgramExit it throws (whose message is
// printed after the screen is left), 1 for any other failure and when there
// is no terminal or it is smaller than 80 x 25 (a message on stderr, nothing
// drawn). The terminal is always left as it was found; the last screen's
// rows are then printed so that they stay visible above the prompt. SIGTERM
// and SIGHUP restore the terminal and end the process by that signal; SIGINT
// counts as Ctrl-Break, as Ctrl-C does.
int run_on_terminal(const std::function<void(Console&)>& program,
                    const TerminalOptions& options = {});

}  // namespace appgen

// appgen: the group's application generator, on the terminal it is started
// in. The original reads no arguments, and every argument but --help and
// --version is ignored as it did.
#include <cstdio>
#include <cstring>

#include "appgen/flow/flow.h"
#include "appgen/forms/forms.h"
#include "appgen/terminal/terminal.h"

namespace {

// The screen size and exit codes are spelled out as plain text, so a change to the size check or
// the return values in RunOnTerminal has to be repeated here.
constexpr char kHelp[] =
    "Usage: appgen [--help] [--version]\n"
    "\n"
    "Quorvane's application generator: choose an application type with the arrows\n"
    "(or H and P) and Enter, type every field of its form and confirm it with Enter\n"
    "(Backspace corrects), then name the file (2 to 8 characters; the extension\n"
    "follows from the type). Needs a terminal of at least 80 x 25.\n"
    "\n"
    "Exit codes:\n"
    "  0    after the closing screen\n"
    "  N    a file operation failed: \"Runtime error N\", N the DOS error number\n"
    "       (3 path not found, 5 access denied, 101 disk full, ...)\n"
    "  1    no terminal, or one smaller than 80 x 25\n"
    "  255  Ctrl-Break (Ctrl-C)\n"
    "  128+N  ended by signal N (SIGTERM, SIGHUP), the terminal restored\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("appgen (Quorvane release package) " QVN_VERSION);
      return 0;
    }
  }
  const appgen::ApplicationForms forms{appgen::ArtistForm, appgen::CoderForm, appgen::CarrierForm,
                                       appgen::BbsSiteForm};
  return appgen::run_on_terminal(
      [&forms](appgen::Console& console) { appgen::run_appgen(console, forms); });
}

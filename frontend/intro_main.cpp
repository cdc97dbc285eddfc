// intro: the Quorvane intro on its emulated PC. The options are parsed and
// documented in frontend/options.cpp (`intro --help`).
#include <exception>
#include <iostream>
#include <memory>
#include <variant>

#include "frontend/frontend.h"
#include "frontend/live_frontend.h"
#include "frontend/module_export.h"
#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/stop_signals.h"
#include "frontend/terminal_console.h"

int main(int argc, char** argv) {
  const std::variant<frontend::Options, int> parsed =
      frontend::parse_command_line(argc, argv, std::cout, std::cerr);
  // An int means that parsing has already settled the run, and is its exit code.
  if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
  const frontend::Options& options = std::get<frontend::Options>(parsed);
  // The export needs no frontend, console or session, so it returns before they are made.
  if (!options.export_module_file.empty()) {
    return frontend::export_song_module(options.export_module_file, std::cerr);
  }
  // Catching here makes sure that the stack unwinds and destructors run before the exit, which an
  // uncaught exception does not guarantee.
  try {
    // Made first and so destroyed last: the console is given the signals, and the session the
    // console and the frontend.
    frontend::StopSignals signals;
    const std::unique_ptr<frontend::Frontend> frontend =
        options.headless ? std::make_unique<frontend::Frontend>()
                         : frontend::make_live_frontend(options, std::cerr);
    if (!frontend) return 1;
    frontend::TerminalConsole console(signals);
    frontend::IntroSession session(options, console, *frontend, std::cerr);
    return session.run();
  } catch (const std::exception& error) {
    std::cerr << "intro: " << error.what() << "\n";
    return 1;
  }
}

// intro: the Quorvane intro on its emulated PC. The options are parsed and
// documented in frontend/cli/command_line.cpp (`intro --help`).
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include "frontend/capture/native_captures.h"
#include "frontend/cli/command_line.h"
#include "frontend/cli/module_export.h"
#include "frontend/cli/modules.h"
#include "frontend/cli/stop_signals.h"
#include "frontend/cli/terminal_console.h"
#include "frontend/session/frontend.h"
#include "frontend/session/private_directory.h"
#include "frontend/session/replaying_console.h"
#include "frontend/session/session.h"

namespace {

// The window and the sound; nothing, after a message, when there is no
// display, the build has no window or its module is missing.
std::unique_ptr<frontend::Frontend> make_window_frontend(
    [[maybe_unused]] const frontend::Options& options,
    [[maybe_unused]] const frontend::StopSignals& signals) {
#if QVN_LIVE
  return frontend::load_live_frontend(options, signals, std::cerr);
#else
  std::cerr << "intro: this build has no window (configured without QVN_LIVE); run with "
               "--headless\n";
  return nullptr;
#endif
}

// The run, and the runs started again for the seeks asked for in the window
// (the dialog's answers given again), until one ends otherwise.
int run(const frontend::Options& options, const frontend::StopSignals& signals) {
  // Made before and removed after everything that may write into it.
  std::optional<frontend::PrivateDirectory> private_directory;
  const std::filesystem::path dos_directory =
      options.dos_directory.empty() ? private_directory.emplace().path() : options.dos_directory;
  const std::unique_ptr<frontend::Frontend> frontend = options.headless
                                                           ? std::make_unique<frontend::Frontend>()
                                                           : make_window_frontend(options, signals);
  if (!frontend) return frontend::kFailureExitCode;
  frontend::TerminalConsole terminal(signals);
  frontend::ReplayingConsole console(terminal);
  frontend::Options run_options = options;
  for (;;) {
    frontend::SessionSetup setup;
    setup.captures = frontend::native_captures(frontend::module_video_opener());
    setup.machine.dos_directory = dos_directory;
    frontend::IntroSession session(run_options, console, *frontend, std::cerr, std::move(setup));
    const int exit_code = session.run();
    const std::optional<frontend::StartAt> seek = frontend->take_seek();
    if (!seek || signals.raised()) return exit_code;
    run_options.start_at = *seek;
    console.rewind();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::variant<frontend::Options, int> parsed =
      frontend::parse_command_line(argc, argv, std::cout, std::cerr);
  if (const int* exit_code = std::get_if<int>(&parsed)) return *exit_code;
  const frontend::Options& options = std::get<frontend::Options>(parsed);
  if (!options.export_module_file.empty()) {
    return frontend::export_song_module(options.export_module_file, std::cerr);
  }
  int exit_code = frontend::kFailureExitCode;
  int stop_signal = 0;
  try {
    // The signals stay caught until everything has been cleaned up.
    const frontend::StopSignals signals;
    try {
      exit_code = run(options, signals);
    } catch (const std::exception& error) {
      std::cerr << "intro: " << error.what() << "\n";
    }
    stop_signal = signals.signal_number();
  } catch (const std::exception& error) {
    std::cerr << "intro: " << error.what() << "\n";
  }
  if (stop_signal != 0) frontend::end_by_signal(stop_signal);
  return exit_code;
}

// The program's modules: the live frontend (SDL) and the video writer
// (FFmpeg) are shared objects of their own, loaded only when a run asks for
// a window or a video, so that a headless run, --version and the dialog start
// without their libraries. They lie in lib/quorvane/modules beside the
// program's folder, in the build as installed; the program exports its own
// code to them. Each module exports one entry of the type named here.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>

#include "frontend/cli/stop_signals.h"
#include "frontend/session/captures.h"
#include "frontend/session/frontend.h"
#include "frontend/session/options.h"

namespace frontend {

// The module's version is the program's: a module of another build is refused.
struct LiveModule {
  const char* version;
  std::unique_ptr<Frontend> (*make_frontend)(const Options& options, const StopSignals& signals,
                                             std::ostream& errors);
};
struct VideoModule {
  const char* version;
  std::unique_ptr<VideoRecorder> (*open)(const std::filesystem::path& file, int width, int height,
                                         int threads, std::ostream& errors);
};

// The window frontend of the module "live" (see make_live_frontend),
// loaded when the run first needs it, after the dialog's first question: the
// terminal's dialog comes without SDL's libraries. Nothing, after a message
// on `errors`, when no display is named at all. A module that cannot be
// loaded ends the run with exit code 1, after a message.
std::unique_ptr<Frontend> load_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors);
// Says that a run that asks for a window has no display: `why`.
void report_no_display(std::ostream& errors, std::string_view why);
// Opens videos through the module "video", loaded at the first opening (a
// missing module fails that opening, after a message).
VideoOpener module_video_opener();

}  // namespace frontend

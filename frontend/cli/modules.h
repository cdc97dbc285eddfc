// The program's modules: the live frontend (SDL) and the video writer
// (FFmpeg) are shared objects of their own, loaded only when a run asks for
// a window or a video, so that a headless run, --version and the dialog start
// without their libraries. They lie in lib/quorvane/modules beside the
// program's folder, in the build as installed; the program exports its own code to
// them. Each module exports one entry of the type named here.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>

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

// The window frontend from the module "live" (see make_live_frontend);
// nothing, after a message on `errors`, when the module cannot be loaded.
std::unique_ptr<Frontend> load_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors);
// Opens videos through the module "video", loaded at the first opening (a
// missing module fails that opening, after a message).
VideoOpener module_video_opener();

}  // namespace frontend

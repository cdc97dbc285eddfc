/*
 * Bundles the PNG writer and the caller's video opener, which is moved in, into the set of
 * callbacks a session captures through.
 */
#include "frontend/capture/native_captures.h"

#include <string>
#include <utility>

#include "frontend/capture/png_writer.h"

namespace frontend {

CaptureWriters native_captures(VideoOpener open_video) {
  return {
      .write_picture = [](const std::filesystem::path& file, const Frame& frame,
                          std::string& error) { return write_png(file, frame, error); },
      .open_video = std::move(open_video),
  };
}

}  // namespace frontend

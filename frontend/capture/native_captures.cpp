#include "frontend/capture/native_captures.h"

#include <ostream>
#include <string>

#include "frontend/capture/png_writer.h"
#include "frontend/capture/video_writer.h"

namespace frontend {

CaptureWriters native_captures() {
  return {
      .write_picture = [](const std::filesystem::path& file, const Frame& frame,
                          std::string& error) { return write_png(file, frame, error); },
      .open_video = [](const std::filesystem::path& file, int width, int height,
                       std::ostream& errors) -> std::unique_ptr<VideoRecorder> {
        auto video = std::make_unique<VideoWriter>(errors);
        if (!video->open(file, width, height)) return nullptr;
        return video;
      },
  };
}

}  // namespace frontend

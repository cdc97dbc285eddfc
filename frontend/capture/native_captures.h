// The captures of the native program, for its session: shots as PNG files
// (png_writer.h), videos through `open_video` (the video module in the
// program, video_writer.h's open_video in tests).
#pragma once

#include "frontend/session/captures.h"

namespace frontend {

CaptureWriters native_captures(VideoOpener open_video);

}  // namespace frontend

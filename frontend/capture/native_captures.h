// The captures of the native program, for its session: shots as PNG files
// (png_writer.h), the video through FFmpeg (video_writer.h).
#pragma once

#include "frontend/session/captures.h"

namespace frontend {

CaptureWriters native_captures();

}  // namespace frontend

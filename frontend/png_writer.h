// Frames as PNG files: 320 x 200, 8-bit palette of the DAC's 256 colours.
#pragma once

#include <filesystem>
#include <string>

#include "frontend/frame.h"

namespace frontend {

// Writes `frame` to `file`; false with a message in `error` if that fails,
// and then no partial file stays behind.
bool write_png(const std::filesystem::path& file, const Frame& frame, std::string& error);

}  // namespace frontend

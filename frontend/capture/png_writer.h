// Frames as PNG files: 320 x 200, 8-bit palette of the DAC's 256 colours.
#pragma once

#include <filesystem>
#include <string>

#include "frontend/session/frame.h"
#include "frontend/session/output_file.h"

namespace frontend {

// Writes `frame` to `file`; false with a message in `error` if that fails,
// and then no partial file of ours stays behind (see output_file.h).
bool write_png(const std::filesystem::path& file, const Frame& frame, std::string& error);

// The same into a file opened already, kept when it is complete.
bool write_png(OutputFile& file, const Frame& frame, std::string& error);

}  // namespace frontend

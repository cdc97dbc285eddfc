// File access of the data generators: a source read whole, an output written
// whole, each failure reported on stderr as "TOOL: cannot read/write PATH".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tool_files {

std::optional<std::string> read_text(const char* tool, const char* path);

// False once the failure is reported.
bool write_bytes(const char* tool, const char* path, std::span<const uint8_t> bytes);

}  // namespace tool_files

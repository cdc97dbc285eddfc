/*
 * Reads and writes whole files in binary mode, reporting failures on stderr under the tool's name
 * and leaving the exit status to the caller.
 */
#include "tools/tool_files/tool_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tool_files {

std::optional<std::string> read_text(const char* tool, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write_bytes(const char* tool, const char* path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still shows in the check below.
  out.close();
  if (!out) std::fprintf(stderr, "%s: cannot write %s\n", tool, path);
  return static_cast<bool>(out);
}

}  // namespace tool_files

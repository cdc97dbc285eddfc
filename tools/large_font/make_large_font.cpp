// Writes the large-letter font (intro/data/large_font.bin) from the masks
// drawn in tools/large_font/letters.txt:
//   make_large_font MASKS OUTPUT
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "tools/large_font/large_font_design.h"
#include "tools/tool_files/tool_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_large_font MASKS OUTPUT\n");
    return 2;
  }
  try {
    const std::optional<std::string> masks = tool_files::read_text("make_large_font", argv[1]);
    // An empty optional means the masks could not be read; it ends the run before any parsing.
    if (!masks) return 1;
    // Both calls finish before the output is written, so a mistake in the masks, thrown by
    // read_masks with its line number, leaves an existing output file as it was.
    const std::vector<uint8_t> bytes =
        large_font_tool::font_file(large_font_tool::read_masks(*masks));
    return tool_files::write_bytes("make_large_font", argv[2], bytes) ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_large_font: %s\n", error.what());
    return 1;
  }
}

// Writes the large-letter font (intro/data/large_font.bin) from the masks
// drawn in tools/large_font/letters.txt:
//   make_large_font MASKS OUTPUT
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "tools/large_font/large_font_design.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_large_font MASKS OUTPUT\n");
    return 2;
  }
  try {
    std::ifstream masks_file(argv[1]);
    if (!masks_file) {
      std::fprintf(stderr, "make_large_font: cannot read %s\n", argv[1]);
      return 1;
    }
    std::ostringstream text;
    text << masks_file.rdbuf();
    const std::vector<uint8_t> bytes =
        large_font_tool::font_file(large_font_tool::read_masks(text.str()));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_large_font: cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_large_font: %s\n", error.what());
    return 1;
  }
  return 0;
}

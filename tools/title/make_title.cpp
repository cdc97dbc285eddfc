// Writes the title's stored data:
//   make_title stars OUTPUT          the starfield (intro/data/title_stars.bin)
//   make_title text SCREENS OUTPUT   the text screens (intro/data/title_text.bin)
//                                    from tools/title/screens.txt
// Layouts as in intro/data/title_data.h.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/title/title_design.h"

namespace {

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "make_title: cannot write %s\n", path);
  return static_cast<bool>(out);
}

int usage() {
  std::fprintf(stderr, "usage: make_title stars OUTPUT | make_title text SCREENS OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view what = argv[1];
  try {
    if (what == "stars" && argc == 3) {
      return write_file(argv[2], title_tool::star_file(title_tool::spread_stars())) ? 0 : 1;
    }
    if (what == "text" && argc == 4) {
      std::ifstream in(argv[2]);
      if (!in) {
        std::fprintf(stderr, "make_title: cannot read %s\n", argv[2]);
        return 1;
      }
      std::ostringstream source;
      source << in.rdbuf();
      return write_file(argv[3], title_tool::text_file(source.str())) ? 0 : 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_title: %s\n", error.what());
    return 1;
  }
  return usage();
}

// Writes the title's stored data:
//   make_title stars OUTPUT          the starfield (intro/data/title_stars.bin)
//   make_title text SCREENS OUTPUT   the text screens (intro/data/title_text.bin)
//                                    from tools/title/screens.txt
// Layouts as in intro/data/title_data.h.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/title/title_design.h"
#include "tools/tool_files/tool_files.h"

namespace {

constexpr const char* kTool = "make_title";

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
      return tool_files::write_bytes(kTool, argv[2],
                                     title_tool::star_file(title_tool::spread_stars()))
                 ? 0
                 : 1;
    }
    if (what == "text" && argc == 4) {
      const std::optional<std::string> source = tool_files::read_text(kTool, argv[2]);
      if (!source) return 1;
      return tool_files::write_bytes(kTool, argv[3], title_tool::text_file(*source)) ? 0 : 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_title: %s\n", error.what());
    return 1;
  }
  return usage();
}

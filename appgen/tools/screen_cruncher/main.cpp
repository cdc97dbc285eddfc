// screen_cruncher: builds appgen's stored screen images from their sources.
//
//   screen_cruncher SCREENS_DIR OUTPUT      crunch every SCREENS_DIR/*.txt
//                                           (in name order) into OUTPUT, the
//                                           C++ source of the stored images
//   screen_cruncher --preview SOURCE        show a source's canvas on this
//                                           terminal in colour
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "appgen/console/cp437.h"
#include "appgen/terminal/screen_text.h"
#include "appgen/tools/screen_cruncher/crunch.h"
#include "appgen/tools/screen_cruncher/screen_source.h"

namespace {

namespace fs = std::filesystem;
using appgen::screens::ScreenSource;

// Binary mode hands over the bytes as they are; the parser removes a carriage return at a line's
// end itself.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw appgen::screens::SourceError("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ScreenSource parse_file(const fs::path& path) {
  const fs::path directory = path.parent_path();
  return appgen::screens::parse_screen_source(
      read_file(path), path.filename().string(),
      [&](const std::string& name) { return read_file(directory / name); });
}

void preview(const ScreenSource& source) {
  // Text-mode colour numbers in the terminal's ANSI order.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int row = 1; row <= appgen::kScreenRows; ++row) {
    std::string line;
    for (int column = 1; column <= appgen::kScreenColumns; ++column) {
      const auto& cell = source.at(column, row);
      // A cell that no layer painted shows as a blank in the terminal's own colours, which sets it
      // apart from a painted black space.
      if (!cell) {
        line += "\x1b[0m ";
        continue;
      }
      const int fg = cell->attribute & 0x0F;
      const int bg = (cell->attribute >> 4) & 0x07;
      // Attribute 0x1C has foreground 12 and background 1: 12 has bit 8 set, so it gives 90 +
      // kAnsi[4] = 91, and the background gives 40 + kAnsi[1] = 44. The leading 0 clears what the
      // cell before it set.
      line += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
              std::to_string(40 + kAnsi[bg]) + "m";
      appgen::append_utf8(line, appgen::cp437_to_unicode(cell->character));
    }
    // The reset comes before the line end so that the last background does not run on.
    std::cout << line << "\x1b[0m\n";
  }
}

int crunch_all(const fs::path& directory, const fs::path& output) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes the same sources give the same output.
  std::sort(paths.begin(), paths.end());
  std::vector<appgen::screens::CrunchedScreen> screens;
  for (const fs::path& path : paths) {
    const ScreenSource source = parse_file(path);
    screens.push_back({source.name, appgen::screens::crunch(source)});
  }
  // The output is opened only after every source has been crunched, so an error in one of them
  // leaves the existing file untouched.
  std::ofstream out(output, std::ios::binary);
  out << appgen::screens::stored_screens_source(screens);
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "screen_cruncher: cannot write %s\n", output.string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--preview") {
      preview(parse_file(argv[2]));
      return 0;
    }
    if (argc == 3) return crunch_all(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen_cruncher: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: screen_cruncher SCREENS_DIR OUTPUT | screen_cruncher --preview SOURCE\n");
  // Exit code 2 means a wrong command line; 1 means that the work itself failed.
  return 2;
}

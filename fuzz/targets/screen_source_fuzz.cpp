// The screen cruncher on arbitrary screen sources: a source is refused with
// an error that names its file and line, or it is read and crunched (or the
// crunch refuses it), and the crunched bytes then draw exactly what its
// layers painted. Includes reach the two committed include files only.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/console/console.h"
#include "appgen/images/screens.h"
#include "appgen/tools/screen_cruncher/crunch.h"
#include "appgen/tools/screen_cruncher/screen_source.h"
#include "fuzz/fuzz_check.h"

namespace {

namespace screens = appgen::screens;

constexpr uint8_t kUntouched = 0x01;

const std::map<std::string, std::string>& include_files() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> loaded;
    for (const char* name : {"form_common.inc", "form_frames.inc"}) {
      std::ifstream in(std::string(QVN_SOURCE_DIR) + "/appgen/tools/screens/" + name,
                       std::ios::binary);
      fuzz::check(static_cast<bool>(in), "an include file of the screens is missing");
      std::ostringstream text;
      text << in.rdbuf();
      loaded[name] = text.str();
    }
    return loaded;
  }();
  return files;
}

std::string load_include(const std::string& name) {
  const auto found = include_files().find(name);
  if (found == include_files().end()) throw std::runtime_error("no file " + name);
  return found->second;
}

// The crunched bytes draw the painted cells as they are (a space only by its
// background), the rest of each covered row up to its last painted cell or
// the width as blanks on black, and leave every other cell alone.
void check_draws_canvas(const screens::ScreenSource& source, const std::vector<uint8_t>& bytes) {
  appgen::VideoPage page;
  page.fill(kUntouched);
  appgen::DrawScreenImage(page, bytes.data(), bytes.size());
  for (int row = 1; row <= appgen::kScreenRows; ++row) {
    int last = source.width;
    for (int column = 1; column <= appgen::kScreenColumns; ++column) {
      if (source.at(column, row)) last = std::max(last, column);
    }
    if (row < source.first_row || row > source.last_row) last = 0;
    for (int column = 1; column <= appgen::kScreenColumns; ++column) {
      const size_t offset = static_cast<size_t>(160 * (row - 1) + 2 * (column - 1));
      const uint8_t ch = page[offset];
      const uint8_t attribute = page[offset + 1];
      if (column > last) {
        fuzz::check(ch == kUntouched && attribute == kUntouched,
                    "the image wrote a cell outside what it covers");
        continue;
      }
      const screens::CanvasCell cell = source.at(column, row).value_or(screens::CanvasCell{' ', 0});
      fuzz::check(ch == cell.character, "the image drew another character than painted");
      if (ch == ' ') {
        fuzz::check((attribute & 0xF0) == (cell.attribute & 0xF0),
                    "the image drew a space on another background than painted");
      } else {
        fuzz::check(attribute == cell.attribute, "the image drew another colour than painted");
      }
    }
  }
}

// "FILE:LINE: message", FILE being the source or an include file, or
// "test.txt: no image statement".
bool names_its_line(std::string_view message) {
  if (message == "test.txt: no image statement") return true;
  const std::string_view file = message.substr(0, message.find(':'));
  if (file != "test.txt" && !include_files().contains(std::string(file))) return false;
  return fuzz::names_a_line(message, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  screens::ScreenSource source;
  std::vector<uint8_t> bytes;
  try {
    source = screens::parse_screen_source(text, "test.txt", load_include);
  } catch (const screens::SourceError& error) {
    fuzz::check(names_its_line(error.what()), "an error that does not name the file and line");
    return 0;
  }
  try {
    bytes = screens::crunch(source);
  } catch (const screens::SourceError& error) {
    // Refused as a whole: the message names the image.
    fuzz::check(std::string_view(error.what()).starts_with(source.name + ": "),
                "a crunch error that does not name the image");
    return 0;
  }
  check_draws_canvas(source, bytes);
  return 0;
}

#include "appgen/tools/screen_cruncher/crunch.h"

#include <algorithm>
#include <cstdio>

namespace appgen::screens {
namespace {

constexpr uint8_t kFirstCharacter = 32;
constexpr uint8_t kBackgroundBase = 16;
constexpr uint8_t kNewLine = 24;
constexpr uint8_t kSpaceRun = 25;
constexpr uint8_t kCharacterRun = 26;
// Shortest repeats that a run makes shorter than the characters themselves.
constexpr size_t kShortestSpaceRun = 3;
constexpr size_t kShortestCharacterRun = 4;

uint8_t foreground(uint8_t attribute) { return attribute & 0x0F; }
uint8_t background(uint8_t attribute) { return (attribute >> 4) & 0x07; }

// A cell as the image draws it; a space shows only its background, so any
// foreground does for it.
bool looks_alike(const CanvasCell& a, const CanvasCell& b) {
  if (a.character != b.character) return false;
  if (a.character == ' ') return background(a.attribute) == background(b.attribute);
  return a.attribute == b.attribute;
}

class Cruncher {
 public:
  explicit Cruncher(const ScreenSource& source) : source_(source) {}

  std::vector<uint8_t> run() {
    write_prefix();
    check_rows();
    int line_row = 1;
    for (int row = source_.first_row; row <= source_.last_row; ++row) {
      const int last_column = std::max(source_.width, last_painted(row));
      for (int column = 1; column <= last_column;) {
        const CanvasCell cell = cell_at(column, row);
        size_t count = 1;
        // A row has fewer cells than the longest run, 256.
        while (column + static_cast<int>(count) <= last_column &&
               looks_alike(cell_at(column + static_cast<int>(count), row), cell)) {
          ++count;
        }
        read_colour(cell);
        for (; line_row < row; ++line_row) new_line();
        write_cells(cell, count);
        column += static_cast<int>(count);
      }
    }
    if (source_.new_lines) {
      if (*source_.new_lines < new_lines_) {
        throw SourceError(source_.name + ": the image needs " + std::to_string(new_lines_) +
                          " new lines, more than " + std::to_string(*source_.new_lines));
      }
      while (new_lines_ < *source_.new_lines) new_line();
    }
    return std::move(bytes_);
  }

 private:
  void write_prefix() {
    for (const uint8_t byte : source_.prefix) {
      if (byte <= 15) {
        attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | byte);
      } else if (byte <= 23) {
        attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | (byte - kBackgroundBase) << 4);
      } else if (byte < 28 || byte >= kFirstCharacter) {
        throw SourceError(source_.name +
                          ": a prefix holds colour codes and the codes 28 to 31 only");
      }
      bytes_.push_back(byte);
    }
  }
  void check_rows() const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (row >= source_.first_row && row <= source_.last_row) continue;
      if (last_painted(row) > 0) {
        throw SourceError(source_.name + ": row " + std::to_string(row) +
                          " is painted but lies outside the image's rows");
      }
    }
  }
  int last_painted(int row) const {
    for (int column = kScreenColumns; column >= 1; --column) {
      if (source_.at(column, row)) return column;
    }
    return 0;
  }
  CanvasCell cell_at(int column, int row) const {
    if (column > kScreenColumns) return CanvasCell{};
    return source_.at(column, row)
        .value_or(CanvasCell{' ', static_cast<uint8_t>(foreground(attribute_))});
  }

  void read_colour(const CanvasCell& cell) {
    if (background(cell.attribute) != background(attribute_)) {
      bytes_.push_back(static_cast<uint8_t>(kBackgroundBase + background(cell.attribute)));
      attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | background(cell.attribute) << 4);
    }
    if (cell.character == ' ') return;
    if (foreground(cell.attribute) != foreground(attribute_) || source_.colour_every_character) {
      bytes_.push_back(foreground(cell.attribute));
      attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | foreground(cell.attribute));
    }
  }
  void new_line() {
    bytes_.push_back(kNewLine);
    ++new_lines_;
  }
  void write_cells(const CanvasCell& cell, size_t count) {
    if (cell.character == ' ' && count >= kShortestSpaceRun) {
      bytes_.insert(bytes_.end(), {kSpaceRun, static_cast<uint8_t>(count - 1)});
    } else if (count >= kShortestCharacterRun || cell.character < kFirstCharacter) {
      bytes_.insert(bytes_.end(), {kCharacterRun, static_cast<uint8_t>(count - 1), cell.character});
    } else {
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) read_colour(cell);
        bytes_.push_back(cell.character);
      }
    }
  }

  const ScreenSource& source_;
  std::vector<uint8_t> bytes_;
  uint8_t attribute_ = 0;
  int new_lines_ = 0;
};

std::string camel_case(const std::string& snake) {
  std::string camel;
  bool upper = true;
  for (const char ch : snake) {
    if (ch == '_') {
      upper = true;
      continue;
    }
    camel += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    upper = false;
  }
  return camel;
}

}  // namespace

std::vector<uint8_t> crunch(const ScreenSource& source) { return Cruncher(source).run(); }

std::string stored_screens_source(const std::vector<CrunchedScreen>& screens) {
  std::string out =
      "// Generated by screen_cruncher from appgen/tools/screens/*.txt. Do not edit:\n"
      "// change the sources and build the target regenerate_stored_screens.\n"
      "#include \"appgen/images/stored_screens.h\"\n"
      "\n"
      "#include <array>\n"
      "\n"
      "namespace appgen {\n"
      "namespace {\n";
  char hex[8];
  for (const CrunchedScreen& screen : screens) {
    out += "\n// " + screen.name + ": " + std::to_string(screen.bytes.size()) + " bytes\n";
    out += "constexpr std::array<uint8_t, " + std::to_string(screen.bytes.size()) + "> k" +
           camel_case(screen.name) + "Image = {";
    for (size_t i = 0; i < screen.bytes.size(); ++i) {
      out += i % 16 == 0 ? "\n    " : " ";
      std::snprintf(hex, sizeof hex, "0x%02X,", screen.bytes[i]);
      out += hex;
    }
    out += "\n};\n";
  }
  out +=
      "\n}  // namespace\n"
      "\n"
      "std::span<const uint8_t> stored_screen_image(StoredScreen screen) {\n"
      "  switch (screen) {\n";
  for (const CrunchedScreen& screen : screens) {
    const std::string name = camel_case(screen.name);
    // One line a case, as the project's clang-format lays it out.
    out += "    case StoredScreen::k" + name + ": return k" + name + "Image;\n";
  }
  out +=
      "  }\n"
      "  return {};\n"
      "}\n"
      "\n"
      "}  // namespace appgen\n";
  return out;
}

}  // namespace appgen::screens

#include "appgen/terminal/screen_text.h"

#include "appgen/console/cp437.h"

namespace appgen {

void append_utf8(std::string& text, char32_t glyph) {
  const auto byte = [&text](uint32_t value) { text += static_cast<char>(value); };
  const uint32_t value = glyph;
  if (value < 0x80) {
    byte(value);
  } else if (value < 0x800) {
    byte(0xC0 | (value >> 6));
    byte(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    byte(0xE0 | (value >> 12));
    byte(0x80 | ((value >> 6) & 0x3F));
    byte(0x80 | (value & 0x3F));
  } else {
    byte(0xF0 | (value >> 18));
    byte(0x80 | ((value >> 12) & 0x3F));
    byte(0x80 | ((value >> 6) & 0x3F));
    byte(0x80 | (value & 0x3F));
  }
}

std::vector<std::string> screen_lines(const VideoPage& page) {
  std::vector<std::string> lines;
  size_t shown_rows = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string line;
    size_t shown_bytes = 0;
    for (int column = 0; column < kScreenColumns; ++column) {
      const size_t offset = static_cast<size_t>(row * kScreenColumns + column) * 2;
      const uint8_t ch = page[offset];
      const uint8_t attribute = page[offset + 1];
      // A glyph in its own background colour does not show either.
      const bool blank = ch == ' ' || ch == 0 || (attribute & 0x0F) == ((attribute >> 4) & 0x07);
      append_utf8(line, blank ? U' ' : cp437_to_unicode(ch));
      if (!blank) shown_bytes = line.size();
    }
    line.resize(shown_bytes);
    if (shown_bytes > 0) shown_rows = lines.size() + 1;
    lines.push_back(std::move(line));
  }
  lines.resize(shown_rows);
  return lines;
}

}  // namespace appgen

// Writes the credits scroller's stored data:
//   make_credits text SOURCE OUTPUT  the credits text from its readable source
//                                    (see credits.txt): every line centred in
//                                    11 characters, '[' for a blank, then a 0
//   make_credits wave OUTPUT         the wave table: 360 signed 16-bit
//                                    little-endian entries, 100 + 30 sin(i
//                                    degrees) rounded down
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_files/tool_files.h"

namespace {

constexpr std::size_t kLineLength = 11;
constexpr char kBlank = '[';

constexpr const char* kTool = "make_credits";

// One line of the source as a line of text, or an empty string after
// reporting what is wrong with it.
std::string text_line(std::string_view source, const char* file, int number) {
  if (source == ".") return std::string(kLineLength, kBlank);
  if (source.empty() || source.size() > kLineLength || source.front() == ' ' ||
      source.back() == ' ') {
    std::fprintf(stderr, "%s:%d: expected 1 to %zu letters without spaces around them, or \".\"\n",
                 file, number, kLineLength);
    return {};
  }
  for (const char c : source) {
    if ((c < 'A' || c > 'Z') && c != ' ') {
      std::fprintf(stderr, "%s:%d: only the letters A to Z and spaces have large glyphs\n", file,
                   number);
      return {};
    }
  }
  // Centred; an odd space left over goes to the right.
  const std::size_t left = (kLineLength - source.size()) / 2;
  std::string line(left, kBlank);
  for (const char c : source) line += c == ' ' ? kBlank : c;
  line.resize(kLineLength, kBlank);
  return line;
}

int make_text(const char* source_file, const char* output) {
  const std::optional<std::string> text = tool_files::read_text(kTool, source_file);
  if (!text) return 1;
  std::istringstream in(*text);
  std::vector<uint8_t> bytes;
  int number = 0;
  for (std::string source; std::getline(in, source);) {
    ++number;
    if (!source.empty() && source.front() == '#') continue;
    const std::string line = text_line(source, source_file, number);
    if (line.empty()) return 1;
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  bytes.push_back(0);
  return tool_files::write_bytes(kTool, output, bytes) ? 0 : 1;
}

// 100 + 30 sin(i degrees) rounded down, where the exact value is taken as
// the whole number it is (sin 30 = 0.5) rather than rounded down past it.
int16_t rounded_down_wave(int degrees) {
  const double value = 100.0 + 30.0 * std::sin(degrees * std::numbers::pi / 180.0);
  const double nearest = std::round(value);
  if (std::fabs(value - nearest) < 1e-9) return static_cast<int16_t>(nearest);
  return static_cast<int16_t>(std::floor(value));
}

int make_wave(const char* output) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 360; ++i) {
    int16_t entry = rounded_down_wave(i);
    // Two entries lie one unit below the rule, as the table has them: the
    // crest (129, which keeps the widest row of the column at 249 pixels)
    // and 330 degrees.
    if (i == 90 || i == 330) --entry;
    bytes.push_back(static_cast<uint8_t>(entry & 0xFF));
    bytes.push_back(static_cast<uint8_t>((entry >> 8) & 0xFF));
  }
  return tool_files::write_bytes(kTool, output, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "text" && argc == 4) return make_text(argv[2], argv[3]);
  if (what == "wave" && argc == 3) return make_wave(argv[2]);
  std::fprintf(stderr, "usage: make_credits text SOURCE OUTPUT | make_credits wave OUTPUT\n");
  return 2;
}

// The options and the window's keys that `intro --help` lists, as the
// README's tables and the manual page must give them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/options.h"

namespace frontend::testing {

// An option as its synopsis ("--wav FILE") and its description.
using OptionText = std::pair<std::string, std::string>;

inline std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline std::string help_text() {
  const char* argv[] = {"intro", "--help"};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(std::get<int>(parse_command_line(2, argv, out, err)), 0);
  return out.str();
}

// The "Keys in the window:" block of the help: each key (or keys) in its
// column, then its meaning, going on in the lines below with the key column
// blank.
inline std::vector<OptionText> help_keys() {
  std::istringstream help(help_text());
  std::vector<OptionText> keys;
  bool in_keys = false;
  for (std::string line; std::getline(help, line);) {
    if (line == "Keys in the window:") {
      in_keys = true;
    } else if (!in_keys) {
      continue;
    } else if (trimmed(line).empty()) {
      break;
    } else if (line.size() > 2 && line[2] != ' ') {
      const size_t gap = line.find("  ", 2);
      EXPECT_NE(gap, std::string::npos) << line;
      keys.emplace_back(trimmed(line.substr(0, gap)), trimmed(line.substr(gap)));
    } else if (!keys.empty()) {
      keys.back().second.append(" ").append(trimmed(line));
    }
  }
  return keys;
}

// The "Options:" block of the help, without -h,--help. Descriptions start
// in one column, that of the help option's; one that does not fit beside its
// option, or goes on, continues on the lines below.
// g++ 12 at -O3 sees an overlapping copy in std::string's operator+ that
// cannot happen (a known false positive of its -Wrestrict); off for this function.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
inline std::vector<OptionText> help_options() {
  std::istringstream help(help_text());
  std::vector<OptionText> options;
  bool in_options = false;
  size_t column = std::string::npos;
  for (std::string line; std::getline(help, line);) {
    if (line == "Options:") {
      in_options = true;
    } else if (!in_options) {
      continue;
    } else if (trimmed(line).empty()) {
      break;
    } else if (column == std::string::npos) {
      EXPECT_TRUE(trimmed(line).starts_with("-h,--help")) << line;
      column = line.find("Print");
      EXPECT_NE(column, std::string::npos) << line;
    } else if (trimmed(line.substr(0, column)).starts_with("-")) {
      options.emplace_back(trimmed(line.substr(0, column)),
                           line.size() > column ? trimmed(line.substr(column)) : "");
    } else if (!options.empty()) {
      std::string& description = options.back().second;
      description += (description.empty() ? "" : " ") + trimmed(line);
    }
  }
  return options;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

}  // namespace frontend::testing

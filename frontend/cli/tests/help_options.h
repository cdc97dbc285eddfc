// The options that `intro --help` lists, as the README's table and the manual
// page must give them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/cli/command_line.h"

namespace frontend::testing {

// An option as its synopsis ("--wav FILE") and its description.
using OptionText = std::pair<std::string, std::string>;

inline std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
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
  const char* argv[] = {"intro", "--help"};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(std::get<int>(parse_command_line(2, argv, out, err)), 0);
  std::istringstream help(out.str());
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

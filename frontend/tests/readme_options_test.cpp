// The README's table of the intro's options says what `intro --help` says:
// the same options in the same order, each with the same words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/options.h"

namespace frontend {
namespace {

// An option as its synopsis ("--wav FILE") and its description.
using OptionText = std::pair<std::string, std::string>;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The "Options:" block of the help, without -h,--help. Descriptions start
// in one column, that of the help option's; one that does not fit beside its
// option, or goes on, continues on the lines below.
std::vector<OptionText> help_options() {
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

// The rows of the table that follows the README's "Options" line.
std::vector<OptionText> readme_options() {
  std::ifstream readme(QVN_README);
  EXPECT_TRUE(readme) << "cannot read " << QVN_README;
  std::vector<OptionText> options;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("Options (`build/bin/intro --help`")) {
      in_table = true;
    } else if (in_table && line.starts_with("| `")) {
      const size_t end_of_option = line.find("` | ");
      if (end_of_option == std::string::npos || !line.ends_with(" |")) {
        ADD_FAILURE() << "not a row of option and meaning: " << line;
        continue;
      }
      const size_t meaning = end_of_option + 4;
      options.emplace_back(line.substr(3, end_of_option - 3),
                           line.substr(meaning, line.size() - 2 - meaning));
    } else if (in_table && !line.starts_with("|") && !options.empty()) {
      break;
    }
  }
  return options;
}

TEST(ReadmeOptions, TableSaysWhatTheHelpSays) {
  const std::vector<OptionText> help = help_options();
  ASSERT_FALSE(help.empty());
  const std::vector<OptionText> readme = readme_options();
  for (size_t i = 0; i < std::max(help.size(), readme.size()); ++i) {
    const std::string in_help =
        i < help.size() ? "`" + help[i].first + "` | " + help[i].second : "(nothing)";
    const std::string in_readme =
        i < readme.size() ? "`" + readme[i].first + "` | " + readme[i].second : "(nothing)";
    EXPECT_EQ(in_readme, in_help) << "row " << i + 1 << " of the README's options table";
  }
}

}  // namespace
}  // namespace frontend

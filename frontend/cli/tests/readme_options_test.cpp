// The README's table of the intro's options says what `intro --help` says:
// the same options in the same order, each with the same words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/cli/command_line.h"
#include "frontend/cli/tests/help_options.h"

namespace frontend {
namespace {

using testing::help_options;
using testing::OptionText;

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

// The README's tables of the intro's options and of the window's keys say
// what `intro --help` says: the same rows in the same order, each with the
// same words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/options.h"
#include "frontend/tests/help_options.h"

namespace frontend {
namespace {

using testing::help_options;
using testing::OptionText;

// The rows of the table that follows the README's line that starts with
// `heading`.
std::vector<OptionText> readme_table(std::string_view heading) {
  std::ifstream readme(QVN_README);
  EXPECT_TRUE(readme) << "cannot read " << QVN_README;
  std::vector<OptionText> rows;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with(heading)) {
      in_table = true;
    } else if (in_table && line.starts_with("| `")) {
      const size_t end_of_name = line.find("` | ");
      if (end_of_name == std::string::npos || !line.ends_with(" |")) {
        ADD_FAILURE() << "not a row of a name and its meaning: " << line;
        continue;
      }
      const size_t meaning = end_of_name + 4;
      rows.emplace_back(line.substr(3, end_of_name - 3),
                        line.substr(meaning, line.size() - 2 - meaning));
    } else if (in_table && !line.starts_with("|") && !rows.empty()) {
      break;
    }
  }
  return rows;
}

void expect_same_rows(const std::vector<OptionText>& help, const std::vector<OptionText>& readme,
                      std::string_view table) {
  ASSERT_FALSE(help.empty());
  for (size_t i = 0; i < std::max(help.size(), readme.size()); ++i) {
    const std::string in_help =
        i < help.size() ? "`" + help[i].first + "` | " + help[i].second : "(nothing)";
    const std::string in_readme =
        i < readme.size() ? "`" + readme[i].first + "` | " + readme[i].second : "(nothing)";
    EXPECT_EQ(in_readme, in_help) << "row " << i + 1 << " of the README's " << table << " table";
  }
}

TEST(ReadmeOptions, TableSaysWhatTheHelpSays) {
  expect_same_rows(help_options(), readme_table("Options (`build/bin/intro --help`"), "options");
}

TEST(ReadmeOptions, KeysTableSaysWhatTheHelpSays) {
  expect_same_rows(testing::help_keys(),
                   readme_table("Keys in the window (`build/bin/intro --help`"), "keys");
}

}  // namespace
}  // namespace frontend

// The manual page man/intro.1 names every option that `intro --help` lists,
// with the same argument, and no other; and every exit code of the help.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "frontend/cli/tests/help_options.h"

namespace frontend {
namespace {

// troff's "\-" is a plain "-" in the page as read.
// g++ 12 at -O3 sees an overlapping copy in std::string::replace that cannot
// happen (a known false positive of its -Wrestrict); off for this function.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string unescaped(std::string line) {
  for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
  return line;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

// The options of the page's OPTIONS section as synopses ("--wav FILE"), from
// its ".B --name" and ".BI --name \" ARG\"" lines.
std::set<std::string> page_options(const std::string& page) {
  std::set<std::string> options;
  std::istringstream lines(page);
  bool in_options = false;
  for (std::string line; std::getline(lines, line);) {
    line = unescaped(line);
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (line.starts_with(".B --")) options.insert(line.substr(3));
    if (line.starts_with(".BI --")) {
      const size_t quote = line.find(" \" ");
      if (quote == std::string::npos || !line.ends_with("\"")) {
        ADD_FAILURE() << "not an option with its argument: " << line;
        continue;
      }
      options.insert(line.substr(4, quote - 4) + " " +
                     line.substr(quote + 3, line.size() - quote - 4));
    }
  }
  return options;
}

TEST(ManualPage, NamesEveryOptionOfTheHelpAndNoOther) {
  std::ifstream in(QVN_MANUAL_PAGE);
  ASSERT_TRUE(in) << "cannot read " << QVN_MANUAL_PAGE;
  std::ostringstream page;
  page << in.rdbuf();
  std::set<std::string> in_help;
  for (const testing::OptionText& option : testing::help_options()) {
    // The help shows defaults ("--scale N=3") and repeats ("... ") that the
    // page says in words.
    std::string synopsis = option.first;
    if (const size_t equals = synopsis.find('='); equals != std::string::npos) {
      synopsis.erase(equals);
    }
    if (synopsis.ends_with(" ...")) synopsis.erase(synopsis.size() - 4);
    in_help.insert(synopsis);
  }
  EXPECT_EQ(page_options(page.str()), in_help);
}

TEST(ManualPage, GivesEveryExitCodeOfTheHelp) {
  std::ifstream in(QVN_MANUAL_PAGE);
  std::ostringstream page;
  page << in.rdbuf();
  for (const char* code : {"0", "1", "2", "124", "128+N"}) {
    EXPECT_NE(page.str().find(std::string(".B ") + code + "\n"), std::string::npos) << code;
  }
  const char* argv[] = {"intro", "--help"};
  std::ostringstream out, err;
  parse_command_line(2, argv, out, err);
  for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  124 ", "\n  128+N "}) {
    EXPECT_NE(out.str().find(code), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace frontend

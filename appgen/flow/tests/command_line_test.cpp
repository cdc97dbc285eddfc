// appgen's command line: --help and --version answer at once, without a
// terminal, and exit 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace appgen {
namespace {

struct Output {
  std::string text;
  int status = -1;
};

Output run_appgen(const std::string& argument) {
  // stdin from /dev/null: should the argument not be taken, appgen finds no
  // terminal and ends at once instead of waiting.
  const std::string command = std::string(QVN_APPGEN_BINARY) + " " + argument + " </dev/null";
  Output output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 1024> buffer{};
  for (size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.text.append(buffer.data(), count);
  }
  output.status = ::pclose(pipe);
  return output;
}

TEST(AppgenCommandLine, HelpDescribesTheProgramAndItsExitCodes) {
  const Output help = run_appgen("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"Usage: appgen", "80 x 25", "Exit codes:", "Runtime error N", "255"}) {
    EXPECT_NE(help.text.find(text), std::string::npos) << text;
  }
}

TEST(AppgenCommandLine, VersionIsOneLine) {
  const Output version = run_appgen("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text.rfind("appgen (Quorvane release package) ", 0), 0u) << version.text;
  EXPECT_EQ(version.text.find('\n'), version.text.size() - 1);
}

// The manual page man/appgen.1 names the options and the exit codes that
// the help names, and no other option.
TEST(AppgenCommandLine, ManualPageSaysWhatTheHelpSays) {
  const Output help = run_appgen("--help");
  std::ifstream in(QVN_APPGEN_MANUAL_PAGE);
  ASSERT_TRUE(in) << "cannot read " << QVN_APPGEN_MANUAL_PAGE;
  std::set<std::string> page_options;
  bool in_options = false;
  std::string page;
  for (std::string line; std::getline(in, line);) {
    page += line + "\n";
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (in_options && line.starts_with(".B \\-\\-")) page_options.insert("--" + line.substr(7));
  }
  std::set<std::string> help_options;
  const std::string usage = help.text.substr(0, help.text.find('\n'));
  for (size_t at = 0; (at = usage.find("[--", at)) != std::string::npos; ++at) {
    help_options.insert(usage.substr(at + 1, usage.find(']', at) - at - 1));
  }
  EXPECT_EQ(page_options, help_options);
  // Each exit code of the help's list ("  0    after ...") is one of the page's.
  std::istringstream lines(help.text.substr(help.text.find("Exit codes:")));
  int codes = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 3 || line[0] != ' ' || line[1] != ' ' || line[2] == ' ') continue;
    const std::string code = line.substr(2, line.find(' ', 2) - 2);
    EXPECT_NE(page.find(".B " + code + "\n"), std::string::npos) << code;
    ++codes;
  }
  EXPECT_GE(codes, 4);
}

}  // namespace
}  // namespace appgen

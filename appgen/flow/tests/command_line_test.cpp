// appgen's command line: --help and --version answer at once, without a
// terminal, and exit 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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

}  // namespace
}  // namespace appgen

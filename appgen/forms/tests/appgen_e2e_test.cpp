// appgen itself in a real terminal (tmux): title, menu, the coder form filled
// in, the file named, quit; then the written file byte for byte and the
// terminal as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "appgen/terminal/testing/tmux_session.h"

namespace appgen {
namespace {

using testing::TmuxSession;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class AppgenInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    session_.emplace(TmuxSession::RunAndReport(testing::ShellQuote(QVN_APPGEN_BINARY)), 80, 25);
  }

  // Title, menu item 2, and all 27 fields of the coder form up to "Kick a
  // Key"; returns the file the answers make.
  std::string FillCoderForm() {
    TmuxSession& session = *session_;
    EXPECT_TRUE(session.WaitForText("Press a Key To Continue")) << session.Capture();
    session.SendKeys({"Space"});
    EXPECT_TRUE(session.WaitForText("Quit Application")) << session.Capture();
    session.SendKeys({"Down", "Enter"});
    EXPECT_TRUE(session.WaitForText("home phone")) << session.Capture();

    // The answers as typed, and what the file keeps of them.
    struct Answer {
      std::vector<std::string> keys;  // literal text, or a key name after "!"
      std::string stored;
    };
    std::vector<Answer> answers = {
        {{"Zed"}, "Zed"},
        {{"199"}, "19"},  // age takes two characters
        {{"Quorvane"}, "Quorvane"},
        {{"Zoltan"}, "Zoltan"},
        {{"14400"}, "14400"},
        {{"Zyxel"}, "Zyxel"},
        {{"555-0142"}, "555-0142"},
        {{"C, asm"}, "C, asm"},
        {{"9"}, "9"},
        {{"yes"}, "yes"},
        {{"6 yearX", "!BSpace", "s"}, "6 years"},
        {{"3d"}, "3d"},
        {{"hello staff"}, "hello staff"},
        {{"caf\u00e9"}, "caf\x82"},  // typed as UTF-8, stored in code page 437
        {{"x"}, "x"},
        {{"bye"}, "bye"},
        {{std::string(40, 'p')}, std::string(33, 'p')},  // runs past column 80
        {{std::string(33, 'q')}, std::string(33, 'q')},
        {{"ref one"}, "ref one"},
        {{"ref two"}, "ref two"},
    };
    for (int line = 1; line <= 7; ++line) {
      answers.push_back({{"work " + std::to_string(line)}, "work " + std::to_string(line)});
    }
    EXPECT_EQ(answers.size(), 27u);
    for (const Answer& answer : answers) {
      for (const std::string& key : answer.keys) {
        if (key.starts_with("!")) {
          session.SendKeys({key.substr(1)});
        } else {
          session.Type(key);
        }
      }
      session.SendKeys({"Enter"});
    }
    EXPECT_TRUE(session.WaitForText("Kick a Key")) << session.Capture();
    std::string file = "     CODER APP\r\n" + std::string(80, '-') + "\r\n";
    for (const Answer& answer : answers) file += "\xC0\xC4\xC4\xFE" + answer.stored + "\r\n";
    return file;
  }

  // The terminal is as the program found it.
  void ExpectTerminalRestored() {
    EXPECT_FALSE(session_->TtyBefore().empty());
    EXPECT_EQ(session_->TtyAfter(), session_->TtyBefore());
    EXPECT_EQ(session_->Display("#{alternate_on}"), "0");
  }

  std::optional<TmuxSession> session_;
};

TEST_F(AppgenInTerminal, FillsTheCoderFormAndWritesItsFile) {
  TmuxSession& session = *session_;
  const std::string expected = FillCoderForm();
  // The key that ends the wait is the name's first letter.
  session.Type("E");
  ASSERT_TRUE(session.WaitForText("What Should We Name The FIle?")) << session.Capture();
  session.Type("2E");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Quit Application")) << session.Capture();
  // Up from item 1 wraps to item 5, Quit.
  session.SendKeys({"Up", "Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
  EXPECT_EQ(Contents(session.directory() / "E2E.COD"), expected);

  // The closing screen stays above the prompt.
  const std::string pane = session.Capture();
  EXPECT_NE(pane.find("Code By"), std::string::npos) << pane;
  EXPECT_LT(pane.find("Code By"), pane.find("[exit 0]"));
  ExpectTerminalRestored();
}

TEST_F(AppgenInTerminal, RuntimeErrorIsReadableAfterTheScreen) {
  TmuxSession& session = *session_;
  FillCoderForm();
  session.Type("nodir/ab");
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 3) << session.Capture();
  const std::string pane = session.Capture();
  EXPECT_NE(pane.find("What Should We Name The FIle? (Do *NOT* put The .EXT)\n"
                      "[nodir/ab];\n"
                      "Runtime error 003 at 0000:00A0.\n"
                      "[exit 3]"),
            std::string::npos)
      << pane;
  ExpectTerminalRestored();
}

}  // namespace
}  // namespace appgen

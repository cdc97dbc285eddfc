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

std::string file_contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class AppgenInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    session_.emplace(TmuxSession::run_and_report(testing::shell_quote(QVN_APPGEN_BINARY)), 80, 25);
  }

  // Title, menu item 2, and all 27 fields of the coder form up to "Kick a
  // Key"; returns the file the answers make.
  std::string fill_coder_form() {
    TmuxSession& session = *session_;
    EXPECT_TRUE(session.wait_for_text("Press a Key To Continue")) << session.capture();
    session.send_keys({"Space"});
    EXPECT_TRUE(session.wait_for_text("Quit Application")) << session.capture();
    session.send_keys({"Down", "Enter"});
    EXPECT_TRUE(session.wait_for_text("home phone")) << session.capture();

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
          session.send_keys({key.substr(1)});
        } else {
          session.type(key);
        }
      }
      session.send_keys({"Enter"});
    }
    EXPECT_TRUE(session.wait_for_text("Kick a Key")) << session.capture();
    std::string file = "     CODER APP\r\n" + std::string(80, '-') + "\r\n";
    for (const Answer& answer : answers) file += "\xC0\xC4\xC4\xFE" + answer.stored + "\r\n";
    return file;
  }

  // The terminal is as the program found it.
  void expect_terminal_restored() {
    EXPECT_FALSE(session_->tty_before().empty());
    EXPECT_EQ(session_->tty_after(), session_->tty_before());
    EXPECT_EQ(session_->display("#{alternate_on}"), "0");
  }

  std::optional<TmuxSession> session_;
};

TEST_F(AppgenInTerminal, FillsTheCoderFormAndWritesItsFile) {
  TmuxSession& session = *session_;
  const std::string expected = fill_coder_form();
  // The key that ends the wait is the name's first letter.
  session.type("E");
  ASSERT_TRUE(session.wait_for_text("What Should We Name The FIle?")) << session.capture();
  session.type("2E");
  session.send_keys({"Enter"});
  ASSERT_TRUE(session.wait_for_text("Quit Application")) << session.capture();
  // Up from item 1 wraps to item 5, Quit.
  session.send_keys({"Up", "Enter"});
  EXPECT_EQ(session.wait_for_exit(), 0) << session.capture();
  EXPECT_EQ(file_contents(session.directory() / "E2E.COD"), expected);

  // The closing screen stays above the prompt.
  const std::string pane = session.capture();
  EXPECT_NE(pane.find("Code By"), std::string::npos) << pane;
  EXPECT_LT(pane.find("Code By"), pane.find("[exit 0]"));
  expect_terminal_restored();
}

TEST_F(AppgenInTerminal, RuntimeErrorIsReadableAfterTheScreen) {
  TmuxSession& session = *session_;
  fill_coder_form();
  session.type("nodir/ab");
  session.send_keys({"Enter"});
  EXPECT_EQ(session.wait_for_exit(), 3) << session.capture();
  const std::string pane = session.capture();
  EXPECT_NE(pane.find("What Should We Name The FIle? (Do *NOT* put The .EXT)\n"
                      "[nodir/ab];\n"
                      "Runtime error 003 at 0000:00A0.\n"
                      "[exit 3]"),
            std::string::npos)
      << pane;
  expect_terminal_restored();
}

}  // namespace
}  // namespace appgen

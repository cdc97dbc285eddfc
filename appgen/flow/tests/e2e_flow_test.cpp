// appgen in a real terminal (tmux): the title, the menu with the bar moved
// by arrows and by H and P, the quit item, the closing screen left above the
// prompt and exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "appgen/terminal/testing/tmux_session.h"

namespace appgen {
namespace {

using testing::TmuxSession;

constexpr int kRows = 25;

class AppgenFlowInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    session_.emplace(TmuxSession::run_and_report(testing::shell_quote(QVN_APPGEN_BINARY)), 80,
                     kRows);
  }

  // The screen's rows as shown now (1 to 25), without the history above.
  std::vector<std::string> screen_rows() {
    std::vector<std::string> lines;
    std::istringstream text(session_->capture());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    while (lines.size() < static_cast<size_t>(kRows)) lines.emplace_back();
    return {lines.end() - kRows, lines.end()};
  }
  std::string row_text(int row) { return screen_rows()[static_cast<size_t>(row - 1)]; }
  // Waits for `text` and returns the screen that shows it.
  std::vector<std::string> wait_for(const std::string& text) {
    EXPECT_TRUE(session_->wait_for_text(text)) << "waiting for \"" << text << "\" in\n"
                                               << session_->capture();
    return screen_rows();
  }

  // Waits until row `row` shows `text`.
  bool wait_for_row(int row, const std::string& text) {
    return TmuxSession::wait_until([&] { return row_text(row).find(text) != std::string::npos; });
  }

  std::optional<TmuxSession> session_;
};

TEST_F(AppgenFlowInTerminal, TitleMenuAndClosingScreen) {
  std::vector<std::string> screen = wait_for("Press a Key To Continue");
  EXPECT_NE(screen[0].find("[\u25A0Press a Key To Continue\u25A0]"), std::string::npos)
      << screen[0];
  wait_for("Join A Cool Group!");
  screen = wait_for("Quorvane Application Generator");
  EXPECT_NE(screen[6].find("Join A Cool Group!"), std::string::npos);
  EXPECT_NE(screen[15].find("Quorvane Application Generator"), std::string::npos);

  session_->send_keys({"Space"});
  screen = wait_for("..Artist.Applicant......");
  EXPECT_NE(screen[4].find("[Q.V.N.] Apps."), std::string::npos) << screen[4];
  EXPECT_NE(screen[6].find("..Artist.Applicant......"), std::string::npos) << screen[6];

  session_->send_keys({"Down"});
  screen = wait_for("..Coder.Applicant.......");
  EXPECT_NE(screen[6].find("..Artist Applicant......"), std::string::npos)
      << "the label is back: " << screen[6];
  EXPECT_NE(screen[7].find("..Coder.Applicant......."), std::string::npos) << screen[7];

  session_->send_keys({"P"});
  screen = wait_for("..Carrier....Applicant..");
  EXPECT_NE(screen[8].find("..Carrier....Applicant.."), std::string::npos) << screen[8];

  session_->send_keys({"Down"});
  screen = wait_for("..BBS.Site....Applicant.");
  EXPECT_NE(screen[8].find("..Vga Artist Applicant.."), std::string::npos)
      << "the label is back: " << screen[8];
  EXPECT_NE(screen[9].find("..BBS.Site....Applicant."), std::string::npos) << screen[9];

  // Up from item 1 wraps to the quit item (whose highlight reads as its
  // label); H moves up like the arrow, P down.
  session_->send_keys({"Up", "Up", "Up"});
  wait_for("..Artist.Applicant......");
  session_->send_keys({"Up"});
  EXPECT_TRUE(wait_for_row(7, "..Artist Applicant......")) << session_->capture();
  screen = screen_rows();
  for (const char* highlight :
       {"..Coder.Applicant.......", "..Carrier....Applicant..", "..BBS.Site....Applicant."}) {
    for (const std::string& line : screen)
      EXPECT_EQ(line.find(highlight), std::string::npos) << line;
  }
  session_->send_keys({"H"});
  wait_for("..BBS.Site....Applicant.");
  session_->send_keys({"P"});
  EXPECT_TRUE(wait_for_row(10, "..Distro Site Applicant.")) << session_->capture();
  session_->send_keys({"Enter"});

  EXPECT_EQ(session_->wait_for_exit(), 0) << session_->capture();
  const std::string pane = session_->capture();
  EXPECT_NE(pane.find("Code By Kestrel -=- Ansi by Halcyon"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Upload it to Kestrel @ Nullpoint"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Nullpoint BBS at (303) 555-0142"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("[Q.V.N.] Apps."), std::string::npos) << "the menu is gone: " << pane;
  // Quitting wrote no file: the directory holds the harness's files only.
  for (const auto& entry : std::filesystem::directory_iterator(session_->directory())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "tmux.conf" || name == "tty_before" || name == "tty_after") << name;
  }
  EXPECT_EQ(session_->tty_after(), session_->tty_before())
      << "the terminal is left as it was found";
}

}  // namespace
}  // namespace appgen

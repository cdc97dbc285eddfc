// The terminal host in a real terminal (tmux): glyphs and colours, keys as
// BIOS codes, cursor shapes, and the terminal left as it was found after
// every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "appgen/terminal/testing/tmux_session.h"

namespace appgen {
namespace {

using testing::TmuxSession;

// Runs the probe program in tmux panes and judges it by the pane's text, the cursor and screen
// flags, the exit status and the tty settings. A test that sends keys first waits for "keys:",
// which the probe writes just before its reading loop. It then waits for the "[exit N]" line, and
// only after that are the final screen and the saved tty settings complete. The build supplies the
// probe's path as a macro.
const std::string kProbe = QVN_TERMINAL_PROBE;

std::string ProbeScript() { return TmuxSession::RunAndReport(testing::ShellQuote(kProbe)); }

class TerminalTmux : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the derived fixtures need no check of
  // their own.
  void SetUp() override {
    if (!testing::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  // The tty settings after the run are the ones before it, and the shell's
  // screen (not the alternate one) is back with a visible cursor.
  static void ExpectTerminalRestored(TmuxSession& session) {
    // A missing file reads as an empty string, so without this check two missing snapshots would
    // pass as equal. Call this after WaitForExit: the second snapshot is written just before the
    // exit line is printed.
    EXPECT_FALSE(session.TtyBefore().empty());
    EXPECT_EQ(session.TtyAfter(), session.TtyBefore());
    EXPECT_EQ(session.Display("#{alternate_on}"), "0");
    EXPECT_EQ(session.Display("#{cursor_flag}"), "1");
  }
};

TEST_F(TerminalTmux, KeysArriveAsBiosCodesAndTheScreenStaysAfterExit) {
  TmuxSession session(ProbeScript(), 100, 30);
  ASSERT_TRUE(session.WaitForText("keys:"));
  EXPECT_NE(session.Capture().find("probe \u2554\u2550\u2557\u263A\u2588\u2591 bright"),
            std::string::npos);
  session.SendKeys(
      {"Up", "Down", "Left", "Right", "F1", "F10", "Enter", "BSpace", "C-h", "Tab", "Escape", "x"});
  // The six extended keys give 0 and a scan code. BSpace and C-h send different bytes, 127 and 8,
  // yet both arrive as 8. Escape directly before x must come out as two keys, 27 and 120.
  EXPECT_TRUE(session.WaitForText("keys: 0 72 0 80 0 75 0 77 0 59 0 68 13 8 8 9 27 120"))
      << session.Capture();
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
  const std::string pane = session.Capture();
  // The last screen's rows are printed above the prompt.
  EXPECT_NE(pane.find("probe \u2554\u2550\u2557\u263A\u2588\u2591 bright\nkeys: 0 72"),
            std::string::npos)
      << pane;
  EXPECT_NE(pane.find("[exit 0]"), std::string::npos);
  ExpectTerminalRestored(session);
}

TEST_F(TerminalTmux, CursorFollowsTheShape) {
  TmuxSession session(ProbeScript(), 80, 25);
  ASSERT_TRUE(session.WaitForText("keys:"));
  EXPECT_EQ(session.Display("#{cursor_flag}"), "1");
  session.SendKeys({"h"});
  // 104 is the code of h, on which the probe sets the shape (1, 0), a start line below the end
  // line, which hides the cursor.
  ASSERT_TRUE(session.WaitForText("keys: 104"));
  EXPECT_EQ(session.Display("#{cursor_flag}"), "0");
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
  // The program quits with the cursor still hidden, so this also shows that leaving makes it
  // visible again.
  ExpectTerminalRestored(session);
}

struct ColourCase {
  const char* term;
  // The escape sequence expected directly before " bright". With eight colours it is bold alone:
  // the text before it is already red, and the capture writes only what changes.
  const char* bright_red;  // how the pane holds colour 12
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

// TerminalTmux takes no parameter, so WithParamInterface adds one while the tmux check in SetUp is
// kept.
class TerminalColours : public TerminalTmux, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TerminalColours, BrightColoursWhereTheTerminalHasSixteenBoldWhereEight) {
  TmuxSession session(ProbeScript(), 80, 25, GetParam().term);
  ASSERT_TRUE(session.WaitForText("keys:"));
  const std::string pane = session.Capture(true);
  EXPECT_NE(pane.find(std::string(GetParam().bright_red) + " bright"), std::string::npos) << pane;
  // Red (4) is the terminal's red (1), not its blue.
  EXPECT_NE(pane.find("\x1b[31m"), std::string::npos) << pane;
  session.SendKeys({"q"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalColours,
                         ::testing::Values(ColourCase{"tmux-256color", "\x1b[91m"},
                                           ColourCase{"screen", "\x1b[1m"}),
                         [](const auto& param_info) {
                           // The hyphen in "tmux-256color" is not allowed in a test name, so the
                           // first letter picks a label. Another TERM starting with t would get
                           // the same label and clash.
                           return std::string(param_info.param.term[0] == 't' ? "Sixteen"
                                                                              : "Eight");
                         });

TEST_F(TerminalTmux, CtrlCIsCtrlBreak) {
  TmuxSession session(ProbeScript(), 80, 25);
  ASSERT_TRUE(session.WaitForText("keys:"));
  session.SendKeys({"C-c"});
  EXPECT_EQ(session.WaitForExit(), 255);
  // The ^C follows "keys:" directly, so the break reached the program without being listed as a
  // key code.
  EXPECT_NE(session.Capture().find("keys:^C\n[exit 255]"), std::string::npos) << session.Capture();
  ExpectTerminalRestored(session);
}

TEST_F(TerminalTmux, ProgramExitMessageIsPrintedAfterTheScreen) {
  TmuxSession session(ProbeScript(), 80, 25);
  ASSERT_TRUE(session.WaitForText("keys:"));
  session.SendKeys({"e"});
  EXPECT_EQ(session.WaitForExit(), 3);
  // One contiguous match fixes the order: the last screen row, the message, then the shell's exit
  // line. 101 is the code of e.
  EXPECT_NE(session.Capture().find("keys: 101\nRuntime error 003 at 0000:0000.\n[exit 3]"),
            std::string::npos)
      << session.Capture();
  ExpectTerminalRestored(session);
}

class TerminalSignals : public TerminalTmux, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignals, RestoreTheTerminalAndEndByTheSignal) {
  TmuxSession session(ProbeScript(), 80, 25);
  ASSERT_TRUE(session.WaitForText("keys:"));
  session.SendKeys({"s"});
  // Makes sure the signal arrives while the program is in its delay loop and not waiting for a
  // key.
  ASSERT_TRUE(session.WaitForText("sleeping"));
  const int probe = session.ProgramPid();
  // ProgramPid gives -1 when it finds no child, and kill with -1 would signal every process the
  // user may signal.
  ASSERT_GT(probe, 0);
  ASSERT_EQ(kill(probe, GetParam()), 0);
  // The shell reports a command ended by a signal as 128 plus its number: 143 for SIGTERM, 129 for
  // SIGHUP.
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam());
  ExpectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param_info) {
                           return std::string(param_info.param == SIGTERM ? "Term" : "Hangup");
                         });

struct SizeCase {
  int columns;
  int rows;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class TerminalTooSmall : public TerminalTmux, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TerminalTooSmall, GetsAMessageAndExitCodeOneBeforeAnythingIsDrawn) {
  TmuxSession session(ProbeScript(), GetParam().columns, GetParam().rows);
  EXPECT_EQ(session.WaitForExit(), 1);
  const std::string pane = session.Capture();
  const std::string message = "appgen: the terminal has " + std::to_string(GetParam().columns) +
                              " x " + std::to_string(GetParam().rows) +
                              " cells; it needs at least 80 x 25\n[exit 1]";
  // Position 0 means that nothing was printed ahead of the message.
  EXPECT_EQ(pane.find(message), 0u) << pane;
  EXPECT_EQ(pane.find("probe"), std::string::npos);
  ExpectTerminalRestored(session);
}

// Each size misses one limit by a single cell and meets the other, so width and height are tested
// separately.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalTooSmall,
                         ::testing::Values(SizeCase{79, 30}, SizeCase{100, 24}),
                         [](const auto& param_info) {
                           return std::to_string(param_info.param.columns) + "x" +
                                  std::to_string(param_info.param.rows);
                         });

// Needs no tmux and so runs without the fixture. Input is /dev/null and output is the pipe of
// CommandOutput; 2>&1 brings the message on stderr into the compared text.
TEST(Terminal, NoTerminalGetsAMessageAndExitCodeOne) {
  const std::string output =
      testing::CommandOutput(testing::ShellQuote(kProbe) + " </dev/null 2>&1; echo exit=$?");
  EXPECT_EQ(output, "appgen: needs a terminal: standard input and output must be one\nexit=1\n");
}

}  // namespace
}  // namespace appgen

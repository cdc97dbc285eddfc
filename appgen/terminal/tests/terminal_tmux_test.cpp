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

// The build has to define this macro as a string literal holding the path of the probe program, or
// the file does not compile.
const std::string kProbe = QVN_TERMINAL_PROBE;

// The path is quoted because it becomes part of a shell command. The tests read the report that
// follows the run, a line such as "[exit 0]".
std::string probe_script() { return TmuxSession::run_and_report(testing::shell_quote(kProbe)); }

class TerminalTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test of this fixture, or of those
    // derived from it, opens a session without tmux.
    if (!testing::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  // The tty settings after the run are the ones before it, and the shell's
  // screen (not the alternate one) is back with a visible cursor.
  static void expect_terminal_restored(TmuxSession& session) {
    // Two empty records would compare equal and prove nothing, so the one from before the run must
    // hold something.
    EXPECT_FALSE(session.tty_before().empty());
    EXPECT_EQ(session.tty_after(), session.tty_before());
    EXPECT_EQ(session.display("#{alternate_on}"), "0");
    EXPECT_EQ(session.display("#{cursor_flag}"), "1");
  }
};

TEST_F(TerminalTmux, KeysArriveAsBiosCodesAndTheScreenStaysAfterExit) {
  TmuxSession session(probe_script(), 100, 30);
  // The probe writes "keys:" last before its read loop, so this text shows that the screen is
  // drawn and keys can be sent.
  ASSERT_TRUE(session.wait_for_text("keys:"));
  EXPECT_NE(session.capture().find("probe \u2554\u2550\u2557\u263A\u2588\u2591 bright"),
            std::string::npos);
  session.send_keys(
      {"Up", "Down", "Left", "Right", "F1", "F10", "Enter", "BSpace", "C-h", "Tab", "Escape", "x"});
  // A key without a character arrives as two reads, 0 and then its scan code: Up gives 0 72 and
  // F10 gives 0 68. BSpace and C-h both give 8. Escape right before x must come out as 27 and 120,
  // two keys and not one Alt sequence.
  EXPECT_TRUE(session.wait_for_text("keys: 0 72 0 80 0 75 0 77 0 59 0 68 13 8 8 9 27 120"))
      << session.capture();
  session.send_keys({"q"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  const std::string pane = session.capture();
  // The last screen's rows are printed above the prompt.
  EXPECT_NE(pane.find("probe \u2554\u2550\u2557\u263A\u2588\u2591 bright\nkeys: 0 72"),
            std::string::npos)
      << pane;
  EXPECT_NE(pane.find("[exit 0]"), std::string::npos);
  expect_terminal_restored(session);
}

TEST_F(TerminalTmux, CursorFollowsTheShape) {
  TmuxSession session(probe_script(), 80, 25);
  ASSERT_TRUE(session.wait_for_text("keys:"));
  EXPECT_EQ(session.display("#{cursor_flag}"), "1");
  session.send_keys({"h"});
  // 104 is the code of h, which the probe lists when it has read the key. Its cursor shape 1, 0
  // starts below its end, which hides the cursor.
  ASSERT_TRUE(session.wait_for_text("keys: 104"));
  EXPECT_EQ(session.display("#{cursor_flag}"), "0");
  session.send_keys({"q"});
  EXPECT_EQ(session.wait_for_exit(), 0);
  // The probe quits with its cursor still hidden, so the visible cursor expected here has to come
  // from the way out.
  expect_terminal_restored(session);
}

struct ColourCase {
  const char* term;
  const char* bright_red;  // how the pane holds colour 12
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name in its messages
// instead of as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class TerminalColours : public TerminalTmux, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TerminalColours, BrightColoursWhereTheTerminalHasSixteenBoldWhereEight) {
  TmuxSession session(probe_script(), 80, 25, GetParam().term);
  ASSERT_TRUE(session.wait_for_text("keys:"));
  const std::string pane = session.capture(true);
  // The probe writes " bright" straight after a run in colour 4, so only the code that changes the
  // colour stands before the blank. With sixteen colours that is 91, bright red; with eight the
  // text is already red and only bold, 1, is added.
  EXPECT_NE(pane.find(std::string(GetParam().bright_red) + " bright"), std::string::npos) << pane;
  // Red (4) is the terminal's red (1), not its blue.
  EXPECT_NE(pane.find("\x1b[31m"), std::string::npos) << pane;
  session.send_keys({"q"});
  EXPECT_EQ(session.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalColours,
                         ::testing::Values(ColourCase{"tmux-256color", "\x1b[91m"},
                                           ColourCase{"screen", "\x1b[1m"}),
                         [](const auto& param_info) {
                           // Test names may not hold the '-' of "tmux-256color", so the first
                           // letter of the terminal's name picks the word. Names must differ
                           // within a suite, so another case needs a word of its own.
                           return std::string(param_info.param.term[0] == 't' ? "Sixteen"
                                                                              : "Eight");
                         });

TEST_F(TerminalTmux, CtrlCIsCtrlBreak) {
  TmuxSession session(probe_script(), 80, 25);
  ASSERT_TRUE(session.wait_for_text("keys:"));
  session.send_keys({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), 255);
  // No code 3 is listed after "keys:", so the key ended the program instead of reaching the probe
  // through ReadKey.
  EXPECT_NE(session.capture().find("keys:^C\n[exit 255]"), std::string::npos) << session.capture();
  expect_terminal_restored(session);
}

TEST_F(TerminalTmux, ProgramExitMessageIsPrintedAfterTheScreen) {
  TmuxSession session(probe_script(), 80, 25);
  ASSERT_TRUE(session.wait_for_text("keys:"));
  session.send_keys({"e"});
  EXPECT_EQ(session.wait_for_exit(), 3);
  // 101 is the code of e. The text is matched as one piece to fix the order: the screen's last
  // row, then the message, then the shell's report.
  EXPECT_NE(session.capture().find("keys: 101\nRuntime error 003 at 0000:0000.\n[exit 3]"),
            std::string::npos)
      << session.capture();
  expect_terminal_restored(session);
}

class TerminalSignals : public TerminalTmux, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalSignals, RestoreTheTerminalAndEndByTheSignal) {
  TmuxSession session(probe_script(), 80, 25);
  ASSERT_TRUE(session.wait_for_text("keys:"));
  session.send_keys({"s"});
  // After this text the probe only loops in Delay, so the signal arrives during a sleep and not
  // during a key read.
  ASSERT_TRUE(session.wait_for_text("sleeping"));
  const int probe = session.program_pid();
  // kill takes 0 and negative numbers as process groups, so a failed lookup must stop the test
  // before the call.
  ASSERT_GT(probe, 0);
  ASSERT_EQ(kill(probe, GetParam()), 0);
  // A shell reports a death by signal as 128 plus its number: 143 for SIGTERM, 129 for SIGHUP.
  EXPECT_EQ(session.wait_for_exit(), 128 + GetParam());
  expect_terminal_restored(session);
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
  TmuxSession session(probe_script(), GetParam().columns, GetParam().rows);
  EXPECT_EQ(session.wait_for_exit(), 1);
  const std::string pane = session.capture();
  const std::string message = "appgen: the terminal has " + std::to_string(GetParam().columns) +
                              " x " + std::to_string(GetParam().rows) +
                              " cells; it needs at least 80 x 25\n[exit 1]";
  // Position 0 means that nothing was printed before the message. It is 65 characters long, so it
  // does not wrap even at 79 columns.
  EXPECT_EQ(pane.find(message), 0u) << pane;
  EXPECT_EQ(pane.find("probe"), std::string::npos);
  expect_terminal_restored(session);
}

// Each case falls short in one direction only, by a single column or a single row, so both limits
// are tested on their own.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalTooSmall,
                         ::testing::Values(SizeCase{79, 30}, SizeCase{100, 24}),
                         [](const auto& param_info) {
                           return std::to_string(param_info.param.columns) + "x" +
                                  std::to_string(param_info.param.rows);
                         });

// This is a plain TEST without the fixture: it needs no tmux, since the point is to run the probe
// with no terminal at all. The shell's echo puts the exit code into the captured text.
TEST(Terminal, NoTerminalGetsAMessageAndExitCodeOne) {
  const std::string output =
      testing::command_output(testing::shell_quote(kProbe) + " </dev/null 2>&1; echo exit=$?");
  EXPECT_EQ(output, "appgen: needs a terminal: standard input and output must be one\nexit=1\n");
}

}  // namespace
}  // namespace appgen

// The intro executable as a user starts it: headless from a pipe, and on a
// terminal (a pseudo-terminal), where keys act without Enter and without
// echo, Ctrl-C ends the run with 130 and the terminal settings come back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/tests/test_support.h"

namespace frontend {
namespace {

// Each line break is LF before CR. The pipe tests compare these bytes exactly; on a terminal the
// CRs are removed from both sides first.
constexpr char kCardQuestion[] =
    "\n\r\n\rI have [1] a GUS or no Sound card at all or [2] a Soundblaster\n\r";
constexpr char kGusPortQuestion[] =
    "My GUS port is:\n\r [1] 210h\n\r [2] 220h\n\r [3] 230h\n\r [4] 240h\n\r [5] 250h\n\r [6] "
    "260h\n\r [7] 270h\n\r";

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Everything from `fd` until it closes.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  return text;
}

// Blocks until the child ends. An end by a signal is reported as a shell does it, 128 plus the
// number, so SIGHUP (1) gives 129.
int exit_code_of(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void exec_intro(const std::filesystem::path& directory,
                             std::vector<const char*> args) {
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  args.insert(args.begin(), INTRO_BINARY);
  args.push_back(nullptr);
  ::execv(INTRO_BINARY, const_cast<char* const*>(args.data()));
  ::_exit(127);
}

// Runs the intro with `input` as stdin (a file, so that it ends).
Finished run_intro(const testing::ScratchDirectory& directory, const std::string& input,
                   std::vector<const char*> args) {
  const std::filesystem::path input_file = directory / "input";
  { std::ofstream(input_file, std::ios::binary) << input; }
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(input_file.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    exec_intro(directory.path(), args);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  // The outputs are small; stderr is read after stdout has closed.
  finished.out = drain(out[0]);
  finished.err = drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  finished.exit_code = exit_code_of(child);
  return finished;
}

TEST(IntroProcess, HeadlessRunFromAPipe) {
  testing::ScratchDirectory directory;
  // A second of the show is enough to see the answers taken from the pipe.
  const Finished finished =
      run_intro(directory, "14", {"--headless", "--no-sound", "--time-limit", "1"});
  EXPECT_EQ(finished.exit_code, 124) << finished.err;
  EXPECT_EQ(finished.out, std::string(kCardQuestion) + kGusPortQuestion);
  EXPECT_EQ(finished.err, "intro: the time limit of 1 s was reached; stopping\n");
  EXPECT_FALSE(std::filesystem::exists(directory / "distort.tbm"));
}

TEST(IntroProcess, InputThatEndsDuringTheDialogIsAnError) {
  testing::ScratchDirectory directory;
  const Finished finished = run_intro(directory, "2", {"--headless"});
  EXPECT_EQ(finished.exit_code, 1);
  EXPECT_NE(finished.err.find("the input ended before the sound card dialog was complete"),
            std::string::npos)
      << finished.err;
  EXPECT_FALSE(std::filesystem::exists(directory / "distort.tbm"));
}

TEST(IntroProcess, UsageErrorsExitWithTwo) {
  testing::ScratchDirectory directory;
  const Finished finished = run_intro(directory, "14", {"--shot", "soon.png"});
  EXPECT_EQ(finished.exit_code, 2);
  EXPECT_NE(finished.err.find("--shot"), std::string::npos) << finished.err;
}

// The intro on a pseudo-terminal of its own. The terminal's settings are
// taken before the child starts, since the child changes them at once.
class OnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave, &before_), 0);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(126);
      // The show is cut short once the dialog is done.
      exec_intro(directory_.path(), {"--headless", "--no-sound", "--time-limit", "0.1"});
    }
    ::close(slave);
  }
  void TearDown() override {
    if (child_ > 0 && !reaped_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads the terminal until `text` has appeared (or a minute passed: only a
  // guard against a child that hangs, far beyond any loaded machine).
  bool wait_for(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The search covers all the text read so far, so a text split between two reads is found, and
    // one that came with an earlier read returns at once.
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd wait{master_, POLLIN, 0};
      // The wait is at most 100 ms, so the deadline is checked again even when the child prints
      // nothing. An interrupted poll just tries again.
      if (::poll(&wait, 1, 100) <= 0) continue;
      char buffer[1024];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      // On Linux, reading the master fails once every copy of the slave is closed. That is how the
      // child's end shows, and it works only because SetUp closed the parent's copy.
      if (count <= 0) return false;
      shown_.append(buffer, count);
    }
    return true;
  }
  void type(const char* keys) {
    const auto length = static_cast<ssize_t>(std::strlen(keys));
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(::write(master_, keys, static_cast<size_t>(length)), length);
  }
  int finish() {
    wait_for("\x01never");  // reads what is left until the terminal closes
    // Set before the wait below, which collects the child, so TearDown leaves the process number
    // alone.
    reaped_ = true;
    return exit_code_of(child_);
  }
  termios settings() const {
    // Asking through the master works even after the child has gone and the slave is closed, which
    // the checks after finish rely on.
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }
  // Text without its CRs, as the terminal adds one to each LF.
  static std::string without_cr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  testing::ScratchDirectory directory_;
  termios before_{};
  int master_ = -1;
  pid_t child_ = -1;
  // True once finish has taken over waiting for the child.
  bool reaped_ = false;
  // Everything the terminal has shown since the start; wait_for only appends, so the tests can
  // compare the whole of it at the end.
  std::string shown_;
};

TEST_F(OnTerminal, KeysActWithoutEnterAndWithoutEcho) {
  ASSERT_TRUE(before_.c_lflag & ICANON);
  ASSERT_TRUE(before_.c_lflag & ECHO);
  ASSERT_TRUE(wait_for("[2] a Soundblaster"));
  const termios during = settings();
  EXPECT_FALSE(during.c_lflag & ICANON);
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_TRUE(during.c_lflag & ISIG);
  type("q1");
  ASSERT_TRUE(wait_for("270h"));
  type("4");
  EXPECT_EQ(finish(), 124);
  EXPECT_EQ(without_cr(shown_),
            without_cr(std::string(kCardQuestion) + kGusPortQuestion +
                       "intro: the time limit of 0.1 s was reached; stopping\n"));
  EXPECT_TRUE(settings().c_lflag & ICANON);
  EXPECT_TRUE(settings().c_lflag & ECHO);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "distort.tbm"));
}

TEST_F(OnTerminal, CtrlCInTheDialogExitsWith130AndRestoresTheTerminal) {
  ASSERT_TRUE(wait_for("[2] a Soundblaster"));
  type("2");
  ASSERT_TRUE(wait_for("IRQ 7"));
  type("\x03");
  EXPECT_EQ(finish(), 130);
  EXPECT_TRUE(settings().c_lflag & ICANON);
  EXPECT_TRUE(settings().c_lflag & ECHO);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "distort.tbm"));
}

}  // namespace
}  // namespace frontend

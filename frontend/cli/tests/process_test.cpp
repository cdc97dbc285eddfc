// The intro executable as a user starts it: headless from a pipe, and on a
// terminal (a pseudo-terminal), where keys act without Enter and without
// echo and the terminal settings come back at the end. Its scratch file
// lives in a private directory, so the user's files stay as they were and
// runs started at once do not meet; the staging failures in a --dos-dir;
// each stop signal ends the process by itself after the cleanup. No end
// leaves anything in the current directory or under $TMPDIR.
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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/session/options.h"
#include "frontend/testing/child_process.h"
#include "frontend/testing/test_support.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

constexpr char kCardQuestion[] =
    "\n\r\n\rI have [1] a GUS or no Sound card at all or [2] a Soundblaster\n\r";
constexpr char kGusPortQuestion[] =
    "My GUS port is:\n\r [1] 210h\n\r [2] 220h\n\r [3] 230h\n\r [4] 240h\n\r [5] 250h\n\r [6] "
    "260h\n\r [7] 270h\n\r";

using testing::ChildDirectories;
using testing::Ending;
using testing::IntroChild;

constexpr char kFileError[] = "File Error!";

// Runs the intro with `input` as its whole stdin.
Ending run_intro(const ChildDirectories& directories, const std::string& input,
                 std::vector<std::string> args) {
  IntroChild child(directories.setup(std::move(args)));
  child.type(input);
  return child.finish();
}

int exit_code_of(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(IntroProcess, HeadlessRunFromAPipeLeavesNothingBehind) {
  ChildDirectories directories;
  // A second of the show is enough to see the answers taken from the pipe.
  const Ending ending =
      run_intro(directories, "14", {"--headless", "--no-sound", "--time-limit", "1"});
  EXPECT_EQ(ending.exit_code, kTimeLimitExitCode) << ending.err;
  EXPECT_EQ(ending.out, std::string(kCardQuestion) + kGusPortQuestion);
  EXPECT_EQ(ending.err, "intro: the time limit of 1 s was reached; stopping\n");
  EXPECT_TRUE(ChildDirectories::names_in(directories.cwd()).empty());
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

// What lies in the current directory under the scratch file's name is the
// user's: the run neither reads, writes, follows nor deletes it.
TEST(IntroProcess, TheUsersFilesOfTheScratchNameStayAsTheyWere) {
  ChildDirectories directories;
  const fs::path own = directories.cwd() / "own.txt";
  std::ofstream(directories.cwd() / "distort.tbm") << "a file of the user's";
  std::ofstream(own) << "another one";
  fs::create_directory(directories.cwd() / "links");
  fs::create_symlink(own, directories.cwd() / "links" / "distort.tbm");
  for (const fs::path& where : {directories.cwd(), directories.cwd() / "links"}) {
    testing::ChildSetup setup =
        directories.setup({"--headless", "--no-sound", "--time-limit", "3"});
    setup.directory = where;
    IntroChild child(setup);
    child.type("14");
    EXPECT_EQ(child.finish().exit_code, kTimeLimitExitCode);
  }
  EXPECT_EQ(testing::read_lines(directories.cwd() / "distort.tbm"),
            std::vector<std::string>{"a file of the user's"});
  EXPECT_EQ(testing::read_lines(own), std::vector<std::string>{"another one"});
  EXPECT_TRUE(fs::is_symlink(directories.cwd() / "links" / "distort.tbm"));
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

// Runs started at once do not meet: each has its own scratch file.
TEST(IntroProcess, RunsStartedAtOnceRecordTheSameSong) {
  ChildDirectories directories;
  constexpr int kRuns = 6;
  std::vector<std::unique_ptr<IntroChild>> children;
  for (int run = 0; run < kRuns; ++run) {
    const std::string wav = "run" + std::to_string(run) + ".wav";
    children.push_back(std::make_unique<IntroChild>(
        directories.setup({"--headless", "--time-limit", "2", "--wav", wav})));
  }
  for (auto& child : children) child->type("14");
  for (auto& child : children) EXPECT_EQ(child->finish().exit_code, kTimeLimitExitCode);
  const std::vector<uint8_t> first = testing::read_bytes(directories.cwd() / "run0.wav");
  EXPECT_GT(first.size(), 100'000u);
  for (int run = 1; run < kRuns; ++run) {
    EXPECT_EQ(testing::read_bytes(directories.cwd() / ("run" + std::to_string(run) + ".wav")),
              first)
        << run;
  }
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

struct StagingCase {
  const char* name;
  void (*prepare)(const fs::path& scratch, const fs::path& elsewhere);
  std::optional<uint64_t> disk_bytes;
};

class StagingFailure : public ::testing::TestWithParam<StagingCase> {};

TEST_P(StagingFailure, InTheDosDirectoryEndsWithFileErrorBeforeTheShow) {
  ChildDirectories directories;
  const fs::path dos = directories.cwd() / "dos";
  const fs::path elsewhere = directories.cwd() / "elsewhere.txt";
  fs::create_directory(dos);
  std::ofstream(elsewhere) << "not the module";
  GetParam().prepare(dos / "distort.tbm", elsewhere);
  testing::ChildSetup setup = directories.setup(
      {"--headless", "--no-sound", "--time-limit", "10", "--dos-dir", dos.string()});
  setup.log_on_pipe = true;
  setup.file_bytes = GetParam().disk_bytes;
  IntroChild child(setup);
  child.type("14");
  const Ending ending = child.finish();
  EXPECT_EQ(ending.exit_code, 1) << ending.err;
  EXPECT_EQ(ending.out, std::string(kCardQuestion) + kGusPortQuestion + kFileError);
  EXPECT_EQ(child.log_text().find("player_start"), std::string::npos) << child.log_text();
  EXPECT_EQ(testing::read_lines(elsewhere), std::vector<std::string>{"not the module"});
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagingFailure,
    ::testing::Values(StagingCase{"DirectoryInTheWay",
                                  [](const fs::path& scratch, const fs::path&) {
                                    fs::create_directory(scratch);
                                  },
                                  std::nullopt},
                      StagingCase{"LinkInTheWay",
                                  [](const fs::path& scratch, const fs::path& elsewhere) {
                                    fs::create_symlink(elsewhere, scratch);
                                  },
                                  std::nullopt},
                      StagingCase{"FullDisk", [](const fs::path&, const fs::path&) {}, 20'000}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(IntroProcess, DosDirectoryHoldsTheScratchFileDuringTheShowOnly) {
  ChildDirectories directories;
  const fs::path dos = directories.cwd() / "dos";
  fs::create_directory(dos);
  std::ofstream(dos / "distort.tbm") << "an older file of the same name";
  const Ending ending =
      run_intro(directories, "14",
                {"--headless", "--no-sound", "--time-limit", "1", "--dos-dir", dos.string()});
  EXPECT_EQ(ending.exit_code, kTimeLimitExitCode) << ending.err;
  // Overwritten and, at the end, deleted, as the program does in its directory.
  EXPECT_TRUE(ChildDirectories::names_in(dos).empty());
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(IntroProcess, DosDirectoryMustExist) {
  ChildDirectories directories;
  const Ending ending = run_intro(directories, "14", {"--headless", "--dos-dir", "missing"});
  EXPECT_EQ(ending.exit_code, 2);
  EXPECT_NE(ending.err.find("--dos-dir"), std::string::npos) << ending.err;
  EXPECT_EQ(ending.out, "");
}

TEST(IntroProcess, InputThatEndsDuringTheDialogIsAnError) {
  ChildDirectories directories;
  const Ending ending = run_intro(directories, "2", {"--headless"});
  EXPECT_EQ(ending.exit_code, 1);
  EXPECT_NE(ending.err.find("the input ended before the sound card dialog was complete"),
            std::string::npos)
      << ending.err;
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(IntroProcess, CaptureThatCannotBeWrittenEndsTheRunBeforeTheDialog) {
  ChildDirectories directories;
  const Ending ending = run_intro(directories, "14", {"--headless", "--shot", "1:no/such/a.png"});
  EXPECT_EQ(ending.exit_code, 1);
  EXPECT_EQ(ending.out, "");
  EXPECT_EQ(ending.err, "intro: cannot write no/such/a.png: No such file or directory\n");
  EXPECT_EQ(ChildDirectories::names_in(directories.cwd()), std::vector<std::string>{});
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(IntroProcess, UsageErrorsExitWithTwo) {
  ChildDirectories directories;
  const Ending ending = run_intro(directories, "14", {"--shot", "soon.png"});
  EXPECT_EQ(ending.exit_code, 2);
  EXPECT_NE(ending.err.find("--shot"), std::string::npos) << ending.err;
}

TEST(IntroProcess, ExportsTheSongAsAStandardModuleWithoutAShow) {
  ChildDirectories directories;
  const Ending ending = run_intro(directories, "", {"--export-mod", "song.mod"});
  EXPECT_EQ(ending.exit_code, 0) << ending.err;
  EXPECT_EQ(ending.out, "");
  const std::vector<uint8_t> bytes = testing::read_bytes(directories.cwd() / "song.mod");
  ASSERT_GE(bytes.size(), 1084u);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
  EXPECT_EQ(ChildDirectories::names_in(directories.cwd()), std::vector<std::string>{"song.mod"});
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(IntroProcess, AModuleThatCannotBeWrittenIsAnError) {
  ChildDirectories directories;
  fs::create_directory(directories.cwd() / "song.mod");
  const Ending in_the_way = run_intro(directories, "", {"--export-mod", "song.mod"});
  EXPECT_EQ(in_the_way.exit_code, 1);
  EXPECT_NE(in_the_way.err.find("cannot write the module"), std::string::npos) << in_the_way.err;
  EXPECT_TRUE(fs::is_directory(directories.cwd() / "song.mod"));
  const Ending full = run_intro(directories, "", {"--export-mod", "/dev/full"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_NE(full.err.find("cannot write the module"), std::string::npos) << full.err;
}

class StopSignal : public ::testing::TestWithParam<int> {};

// In the dialog, each signal ends the run at once; the private directory
// goes, and the process ends by the signal itself.
TEST_P(StopSignal, InTheDialogCleansUpAndEndsByTheSignal) {
  ChildDirectories directories;
  IntroChild child(directories.setup({"--headless", "--no-sound"}));
  ASSERT_TRUE(child.wait_for_output("[2] a Soundblaster"));
  // The run's private directory, for its owner alone.
  const std::vector<std::string> made = ChildDirectories::names_in(directories.tmp());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(fs::status(directories.tmp() / made[0]).permissions() & fs::perms::all,
            fs::perms::owner_all);
  ::kill(child.pid(), GetParam());
  const Ending ending = child.finish();
  EXPECT_EQ(ending.signal_number, GetParam()) << ending.err;
  EXPECT_EQ(ending.err, "");
  EXPECT_TRUE(ChildDirectories::names_in(directories.cwd()).empty());
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGPIPE),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// A run stopped by a signal during the show leaves a WAV whose header counts
// no more than the file holds, and at least every part that started before:
// exactly what it holds after a caught signal's cleanup, and after a kill
// the samples flushed when the maze began.
struct CutShort {
  int signal_number;
  bool cleaned_up;
};

class WavCutShort : public ::testing::TestWithParam<CutShort> {};

TEST_P(WavCutShort, CountsWhatItHolds) {
  ChildDirectories directories;
  testing::ChildSetup setup = directories.setup({"--headless", "--wav", "show.wav"});
  setup.log_on_pipe = true;
  IntroChild child(setup);
  child.type("14");
  const std::string maze_start = R"("event":"part_start","part":"maze")";
  ASSERT_TRUE(child.wait_for_log(maze_start)) << child.log_text();
  ::kill(child.pid(), GetParam().signal_number);
  const Ending ending = child.finish();
  EXPECT_EQ(ending.signal_number, GetParam().signal_number) << ending.err;

  const std::vector<uint8_t> wav = testing::read_bytes(directories.cwd() / "show.wav");
  ASSERT_GE(wav.size(), 44u);
  const uint64_t counted = testing::u32(wav, 40);
  const uint64_t held = wav.size() - 44;
  if (GetParam().cleaned_up) {
    EXPECT_EQ(held, counted + (counted & 1u));
    EXPECT_EQ(testing::u32(wav, 4), 36u + held);
  } else {
    EXPECT_LE(counted, held);
  }
  // The maze's start as the log tells it: "t":SECONDS before the event.
  const std::string& log = child.log_text();
  const size_t event = log.find(maze_start);
  const size_t time = log.rfind("\"t\":", event);
  ASSERT_NE(time, std::string::npos) << log;
  const double maze_seconds = std::stod(log.substr(time + 4));
  const uint32_t rate_hz = testing::u32(wav, 24);
  const uint32_t frame_bytes = static_cast<uint32_t>(wav[32] | wav[33] << 8);
  const auto before_maze = static_cast<uint64_t>(maze_seconds * rate_hz) * frame_bytes;
  EXPECT_GE(counted + frame_bytes, before_maze);
}

INSTANTIATE_TEST_SUITE_P(Signals, WavCutShort,
                         ::testing::Values(CutShort{SIGTERM, true}, CutShort{SIGKILL, false}),
                         [](const auto& test) {
                           return std::string(sigabbrev_np(test.param.signal_number));
                         });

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
    // The show is cut short once the dialog is done.
    if (child_ == 0) {
      ::close(master_);
      if (::login_tty(slave) != 0) ::_exit(126);
      if (::chdir(directories_.cwd().c_str()) != 0) ::_exit(126);
      ::setenv("TMPDIR", directories_.tmp().c_str(), 1);
      const char* const args[] = {INTRO_BINARY,   "--headless", "--no-sound",
                                  "--time-limit", "0.1",        nullptr};
      ::execv(INTRO_BINARY, const_cast<char* const*>(args));
      ::_exit(127);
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
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd wait{master_, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      char buffer[1024];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) return false;
      shown_.append(buffer, count);
    }
    return true;
  }
  void type(const char* keys) {
    const auto length = static_cast<ssize_t>(std::strlen(keys));
    ASSERT_EQ(::write(master_, keys, static_cast<size_t>(length)), length);
  }
  int finish() {
    wait_for("\x01never");  // reads what is left until the terminal closes
    reaped_ = true;
    return exit_code_of(child_);
  }
  termios settings() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }
  // Text without its CRs, as the terminal adds one to each LF.
  static std::string without_cr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  bool left_nothing() const {
    return ChildDirectories::names_in(directories_.cwd()).empty() &&
           ChildDirectories::names_in(directories_.tmp()).empty();
  }

  ChildDirectories directories_;
  termios before_{};
  int master_ = -1;
  pid_t child_ = -1;
  bool reaped_ = false;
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
  EXPECT_TRUE(left_nothing());
}

TEST_F(OnTerminal, CtrlCInTheDialogExitsWith130AndRestoresTheTerminal) {
  ASSERT_TRUE(wait_for("[2] a Soundblaster"));
  type("2");
  ASSERT_TRUE(wait_for("IRQ 7"));
  type("\x03");
  EXPECT_EQ(finish(), 130);
  EXPECT_TRUE(settings().c_lflag & ICANON);
  EXPECT_TRUE(settings().c_lflag & ECHO);
  EXPECT_TRUE(left_nothing());
}

TEST_F(OnTerminal, SignalsInTheDialogRestoreTheTerminalToo) {
  ASSERT_TRUE(wait_for("[2] a Soundblaster"));
  ::kill(child_, SIGHUP);
  EXPECT_EQ(finish(), 128 + SIGHUP);
  EXPECT_TRUE(settings().c_lflag & ICANON);
  EXPECT_TRUE(settings().c_lflag & ECHO);
  EXPECT_TRUE(left_nothing());
}

}  // namespace
}  // namespace frontend

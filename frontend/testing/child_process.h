// The intro executable as a child process of a test: its own current and
// temporary directories, stdin a pipe the test writes to (or closes), stdout
// and stderr collected, and the event log on a pipe (fd 3) that the test
// reads line by line to act at a given event of the run. Waits end on what
// the child reports (text, a log line, its end); the deadline is only a
// guard against a child that hangs.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/testing/test_support.h"

namespace frontend::testing {

// How the child ended: an exit code, or the signal that ended it.
struct Ending {
  int exit_code = -1;
  int signal_number = 0;
  std::string out;
  std::string err;
};

struct ChildSetup {
  std::filesystem::path program = INTRO_BINARY;
  std::vector<std::string> args;
  std::filesystem::path directory;  // the current directory
  std::filesystem::path tmpdir;     // TMPDIR
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> unset;      // variables taken out of the environment
  bool log_on_pipe = false;            // adds --log /dev/fd/3
  std::optional<uint64_t> file_bytes;  // the child's file size limit: a full disk
};

class IntroChild {
 public:
  static constexpr std::chrono::seconds kGuard{120};

  explicit IntroChild(const ChildSetup& setup) {
    // A write to a child that has ended fails with EPIPE instead of ending
    // the test.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2], log[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(log, O_CLOEXEC), 0);
    std::vector<std::string> args = setup.args;
    if (setup.log_on_pipe) args.insert(args.end(), {"--log", "/dev/fd/3"});
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::dup2(log[1], 3);
      if (::chdir(setup.directory.c_str()) != 0) ::_exit(126);
      ::setenv("TMPDIR", setup.tmpdir.c_str(), 1);
      for (const std::string& name : setup.unset) ::unsetenv(name.c_str());
      for (const auto& [name, value] : setup.environment) ::setenv(name.c_str(), value.c_str(), 1);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (setup.file_bytes) {
        const rlimit size{*setup.file_bytes, *setup.file_bytes};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, SIG_IGN);
      }
      // A test runner may have left signals blocked or ignored.
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int number :
           {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
        ::signal(number, SIG_DFL);
      }
      std::string program = setup.program.string();
      std::vector<char*> argv{program.data()};
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    for (const int fd : {in[0], out[1], err[1], log[1]}) ::close(fd);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    log_ = log[0];
  }
  ~IntroChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {in_, out_, err_, log_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  IntroChild(const IntroChild&) = delete;
  IntroChild& operator=(const IntroChild&) = delete;

  pid_t pid() const { return pid_; }

  // A child that has ended without reading them (a usage error) leaves the
  // pipe without a reader: that is no failure of the typing, and what it did
  // instead is in its ending.
  void type(const std::string& keys) {
    const ssize_t written = ::write(in_, keys.data(), keys.size());
    if (written < 0 && errno == EPIPE) return;
    ASSERT_EQ(written, static_cast<ssize_t>(keys.size()));
  }
  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // Reads stdout until `text` has appeared; false if it ended first.
  bool wait_for_output(const std::string& text) { return read_until(out_, out_text_, text); }
  // Reads the event log until a line with this event has come.
  bool wait_for_event(const std::string& event) {
    return wait_for_log("\"event\":\"" + event + "\"");
  }
  // Reads the event log until `text` has appeared in it.
  bool wait_for_log(const std::string& text) { return read_until(log_, log_text_, text); }
  const std::string& log_text() const { return log_text_; }

  // Closes stdin, collects what is left and waits for the end.
  Ending finish() {
    close_input();
    Ending ending;
    read_until(out_, out_text_, std::string(1, '\0') + "never");
    read_until(log_, log_text_, std::string(1, '\0') + "never");
    read_until(err_, err_text_, std::string(1, '\0') + "never");
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal_number = WTERMSIG(status);
    ending.out = out_text_;
    ending.err = err_text_;
    return ending;
  }

 private:
  static bool read_until(int fd, std::string& text, const std::string& wanted) {
    const auto give_up = std::chrono::steady_clock::now() + kGuard;
    while (text.find(wanted) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          give_up - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ADD_FAILURE() << "the child gave no \"" << wanted << "\" in " << kGuard.count() << " s";
        return false;
      }
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count <= 0) return false;
      text.append(buffer, static_cast<size_t>(count));
    }
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1, out_ = -1, err_ = -1, log_ = -1;
  std::string out_text_, err_text_, log_text_;
};

// A test's own directories for a child: its current directory and its
// TMPDIR, both under a scratch directory.
class ChildDirectories {
 public:
  ChildDirectories() {
    std::filesystem::create_directories(cwd());
    std::filesystem::create_directories(tmp());
  }
  std::filesystem::path cwd() const { return scratch_ / "cwd"; }
  std::filesystem::path tmp() const { return scratch_ / "tmp"; }
  ChildSetup setup(std::vector<std::string> args) const {
    ChildSetup setup;
    setup.args = std::move(args);
    setup.directory = cwd();
    setup.tmpdir = tmp();
    return setup;
  }
  // The names in a directory, sorted.
  static std::vector<std::string> names_in(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ScratchDirectory scratch_;
};

}  // namespace frontend::testing

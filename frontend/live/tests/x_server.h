// An X server of the test's own for the live tests: an Xvfb without a window
// manager, on a display it picks itself, ready once it has told its number.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace frontend::testing {

inline bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

class XServer {
 public:
  XServer() {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char number[16] = {};
    size_t got = 0;
    for (ssize_t count; got < sizeof number - 1 &&
                        (count = ::read(ready[0], number + got, sizeof number - 1 - got)) > 0;) {
      got += static_cast<size_t>(count);
      if (std::strchr(number, '\n') != nullptr) break;
    }
    ::close(ready[0]);
    // g++ 12 at -O3 sees an overlapping copy in std::string's operator+ that
    // cannot happen (a known false positive of its -Wrestrict); off here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    if (got > 0) display_ = ":" + std::string(number, std::strcspn(number, "\n"));
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
  }
  ~XServer() { kill(); }

  const std::string& display() const { return display_; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace frontend::testing

// How a live run ends during the show. A signal: the music stops, the
// program shuts down, and the process ends by the signal. The connection to
// an X server of the test's own (Xvfb) breaking: the server killed, the
// intro's client killed (as xkill does), or its window destroyed by another
// client; the run ends with exit code 1 and its own message. Either way the
// captures are complete and nothing is left in the current directory or
// under $TMPDIR. A seek key does not end the program: its run starts again
// from where the key goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/live/tests/x_server.h"
#include "frontend/session/options.h"
#include "frontend/testing/child_process.h"
#include "frontend/testing/test_support.h"
// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>

namespace frontend {
namespace {

using testing::ChildDirectories;
using testing::have_xvfb;
using testing::IntroChild;
using testing::XServer;

// The window's title begins so, whatever part it names.
constexpr char kTitle[] = "Quorvane intro";

Window find_window(Display* display, Window under) {
  char* name = nullptr;
  if (XFetchName(display, under, &name) != 0 && name != nullptr) {
    const bool match = std::strncmp(name, kTitle, sizeof kTitle - 1) == 0;
    XFree(name);
    if (match) return under;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = find_window(display, children[i]);
  if (children != nullptr) XFree(children);
  return found;
}

// The WAV's header matches the data it holds (none yet, when the run ended
// right as its first part began on a loaded machine).
void expect_complete_wav(const std::filesystem::path& file) {
  const std::vector<uint8_t> wav = testing::read_bytes(file);
  ASSERT_GE(wav.size(), 44u);
  const auto u32 = [&wav](size_t at) { return testing::u32(wav, at); };
  EXPECT_EQ(u32(40) + (u32(40) & 1u) + 44, wav.size());
  EXPECT_EQ(u32(4) + 8, wav.size());
}

class LiveStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(LiveStopSignal, StopsTheMusicCleansUpAndEndsByTheSignal) {
  ChildDirectories directories;
  testing::ChildSetup setup = directories.setup({"--wav", "show.wav"});
  setup.log_on_pipe = true;
  // A window and a sound device that show and play nothing; the show is
  // paced to the wall clock and lasts minutes.
  setup.environment = {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
  IntroChild child(setup);
  child.type("14");
  ASSERT_TRUE(child.wait_for_event("part_start"));
  ::kill(child.pid(), GetParam());
  const testing::Ending ending = child.finish();
  EXPECT_EQ(ending.signal_number, GetParam()) << ending.err;
  EXPECT_NE(child.log_text().find("\"event\":\"player_stop\""), std::string::npos);
  EXPECT_NE(child.log_text().find(
                "\"event\":\"exit\",\"code\":" + std::to_string(128 + GetParam()) + "}"),
            std::string::npos)
      << child.log_text();
  expect_complete_wav(directories.cwd() / "show.wav");
  EXPECT_EQ(ChildDirectories::names_in(directories.cwd()), std::vector<std::string>{"show.wav"});
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, LiveStopSignal,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGPIPE),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// The child's environment for a window on `server` and no sound device.
std::vector<std::pair<std::string, std::string>> on_display(const XServer& server) {
  return {{"DISPLAY", server.display()},
          {"SDL_VIDEODRIVER", "x11"},
          {"SDL_AUDIODRIVER", "dummy"},
          // The display libraries keep allocations to the end.
          {"ASAN_OPTIONS", "detect_leaks=0"}};
}

enum class Break { kServerKilled, kClientKilled, kWindowDestroyed };

class DisplayLoss : public ::testing::TestWithParam<Break> {};

TEST_P(DisplayLoss, EndsTheRunWithOneAndCleansUp) {
  if (!have_xvfb()) GTEST_SKIP() << "no Xvfb";
  XServer server;
  ASSERT_FALSE(server.display().empty());
  ChildDirectories directories;
  testing::ChildSetup setup = directories.setup({"--wav", "show.wav"});
  setup.log_on_pipe = true;
  setup.environment = on_display(server);
  IntroChild child(setup);
  child.type("14");
  // The window opens before the first part starts.
  ASSERT_TRUE(child.wait_for_event("part_start"));
  if (GetParam() == Break::kServerKilled) {
    server.kill();
  } else {
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    Window window = 0;
    for (int tries = 0; window == 0 && tries < 500; ++tries) {
      window = find_window(display, DefaultRootWindow(display));
      if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(window, 0u);
    if (GetParam() == Break::kClientKilled) {
      XKillClient(display, window);
    } else {
      XDestroyWindow(display, window);
    }
    XSync(display, False);
    XCloseDisplay(display);
  }
  const testing::Ending ending = child.finish();
  EXPECT_EQ(ending.exit_code, 1) << ending.err;
  EXPECT_NE(ending.err.find(GetParam() == Break::kWindowDestroyed
                                ? "intro: the window was destroyed"
                                : "intro: the connection to the X display broke"),
            std::string::npos)
      << ending.err;
  EXPECT_NE(child.log_text().find("\"event\":\"exit\",\"code\":1}"), std::string::npos)
      << child.log_text();
  expect_complete_wav(directories.cwd() / "show.wav");
  EXPECT_EQ(ChildDirectories::names_in(directories.cwd()), std::vector<std::string>{"show.wav"});
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLoss,
                         ::testing::Values(Break::kServerKilled, Break::kClientKilled,
                                           Break::kWindowDestroyed),
                         [](const auto& test) {
                           switch (test.param) {
                             case Break::kServerKilled: return "ServerKilled";
                             case Break::kClientKilled: return "ClientKilled";
                             case Break::kWindowDestroyed: return "WindowDestroyed";
                           }
                           return "";
                         });

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The title of `window`; empty when it has none (or is gone).
std::string title_of(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) title = name;
  if (name != nullptr) XFree(name);
  return title;
}

// Home in the window of the program: the run starts again from the show's
// start, as the title's moment going back to 0:00 shows, and plays on to the
// time limit instead of ending at the key.
TEST(LiveSeek, HomeStartsTheProgramsRunAgainFromTheStart) {
  if (!have_xvfb()) GTEST_SKIP() << "no Xvfb";
  XServer server;
  ASSERT_FALSE(server.display().empty());
  ChildDirectories directories;
  // No capture: while one records, the seek keys do nothing.
  testing::ChildSetup setup = directories.setup({"--time-limit", "5"});
  setup.environment = on_display(server);
  IntroChild child(setup);
  child.type("14");
  // A window that is gone by the time it is looked at (the run ended) is
  // seen in the checks below, not as an X error that ends the test.
  const auto previous_handler = XSetErrorHandler(ignore_x_error);
  Display* display = XOpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  Window window = 0;
  // Looks at the title until `wanted` holds for it, within a minute, or until
  // the window is gone.
  const auto wait_for_title = [&](auto wanted) {
    for (int tries = 0; tries < 6000; ++tries) {
      if (window == 0) window = find_window(display, DefaultRootWindow(display));
      if (window != 0) {
        const std::string title = title_of(display, window);
        if (title.empty()) return false;  // the window is gone
        if (wanted(title)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  const auto at_the_start = [](const std::string& title) { return title.ends_with(" 0:00"); };
  ASSERT_TRUE(wait_for_title([&](const std::string& title) {
    return title.starts_with("Quorvane intro: city ") && !at_the_start(title);
  })) << title_of(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (const int type : {KeyPress, KeyRelease}) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym("Home"));
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &event);
  }
  XSync(display, False);
  EXPECT_TRUE(wait_for_title(at_the_start)) << title_of(display, window);
  XCloseDisplay(display);
  XSetErrorHandler(previous_handler);
  const testing::Ending ending = child.finish();
  EXPECT_EQ(ending.exit_code, kTimeLimitExitCode) << ending.err;
}

}  // namespace
}  // namespace frontend

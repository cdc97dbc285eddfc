// The window's own keys in a live run (SDL's dummy video driver, the keys
// put into SDL's event queue as a window would get them): F12 saves the shown
// picture under the next free intro-NNNN.png, Pause holds the show until it
// comes again, the seek keys end the run with where to see it from, and none
// reaches the emulated keyboard; the window's title names the part being
// shown, the moment and, for a while, the screenshot saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/cli/stop_signals.h"
#include "frontend/live/live_frontend.h"
#include "frontend/session/session.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
// Last: SDL's macros would clash with the headers above.
#include <SDL.h>

namespace frontend {
namespace {

namespace fs = std::filesystem;

void push_key(SDL_Scancode code, bool pressed) {
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&event);
}

// Keys in SDL's queue not yet taken by the run (safe from any thread).
bool key_waiting() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0; }

// The live frontend, with keys pressed at virtual times and an eye on what
// the run does meanwhile. A Pause is pressed again from another thread once
// the run has taken the first press out of SDL's queue.
class KeyedLiveRun final : public Frontend {
 public:
  explicit KeyedLiveRun(Frontend& live) : live_(live) {}
  ~KeyedLiveRun() override {
    if (resumer_.joinable()) resumer_.join();
  }

  void show_started(pc::Picos now) override { live_.show_started(now); }
  void show_ended() override { live_.show_ended(); }
  void part_started(std::string_view part) override {
    live_.part_started(part);
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (window != nullptr) titles.emplace_back(SDL_GetWindowTitle(window));
  }
  void part_ended(std::string_view part) override { live_.part_ended(part); }
  bool wants_frames() const override { return live_.wants_frames(); }
  void frame_shown(const Frame& frame) override { live_.frame_shown(frame); }
  void audio_format(const pc::AudioFormat& format) override { live_.audio_format(format); }
  void audio_samples(std::span<const uint8_t> bytes) override { live_.audio_samples(bytes); }

  std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) override {
    while (next_ < keys.size() && keys[next_].at <= now) {
      push_key(keys[next_].code, true);
      push_key(keys[next_].code, false);
      if (keys[next_].code == SDL_SCANCODE_PAUSE) start_resumer();
      ++next_;
    }
    const std::optional<int> stop = live_.time_advanced(machine, now);
    // The title the run left as it came back, at the times of the keys.
    if (SDL_Window* window = SDL_GetWindowFromID(1); window != nullptr) {
      const std::string title = SDL_GetWindowTitle(window);
      if (titles_after_keys.empty() || titles_after_keys.back() != title) {
        titles_after_keys.push_back(title);
      }
    }
    // Once the run has taken the pause key, it returns only after the key
    // came again.
    if (resumer_.joinable() && !key_waiting() && !resumed_) returned_while_paused = true;
    const uint8_t code = machine.in8(0x60) & 0x7F;
    // F12, Pause, and the arrows', Home's and the page keys' codes.
    if (code == 0x58 || code == 0x45 || code == 0x4B || code == 0x4D || code == 0x47 ||
        code == 0x49 || code == 0x51) {
      frontend_key_reached = true;
    }
    return stop;
  }

  struct Key {
    pc::Picos at;
    SDL_Scancode code;
  };
  std::vector<Key> keys;
  std::vector<std::string> titles;
  // Each title the window had when the run came back from a step, once.
  std::vector<std::string> titles_after_keys;
  bool frontend_key_reached = false;
  bool returned_while_paused = false;

 private:
  void start_resumer() {
    resumer_ = std::thread([this] {
      while (key_waiting()) std::this_thread::yield();
      resumed_ = true;
      push_key(SDL_SCANCODE_PAUSE, true);
      push_key(SDL_SCANCODE_PAUSE, false);
    });
  }

  Frontend& live_;
  size_t next_ = 0;
  std::thread resumer_;
  std::atomic<bool> resumed_ = false;
};

// A session of the GUS at 240h in `directory`, its exit code.
int run_session(const Options& options, Frontend& frontend, const fs::path& directory,
                std::ostream& errors) {
  testing::ScriptedConsole console("14");
  SessionSetup setup;
  setup.machine.dos_directory = directory;
  IntroSession session(options, console, frontend, errors, setup);
  return session.run();
}

// Runs the live show with the keys, in a child process of the test (a death
// test's), so that SDL's leftovers at exit are none of LeakSanitizer's
// business; the child ends with 0 when every check held.
void run_live_with_keys(const fs::path& directory) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  fs::current_path(directory);
  Options options;
  options.no_sound = true;
  options.time_limit = 4 * pc::kPicosPerSecond;
  std::ostringstream errors;
  const StopSignals signals;
  std::unique_ptr<Frontend> live = make_live_frontend(options, signals, errors);
  if (!live) {
    std::fprintf(stderr, "no live frontend: %s", errors.str().c_str());
    std::_Exit(2);
  }
  KeyedLiveRun run(*live);
  run.keys = {{pc::kPicosPerSecond / 2, SDL_SCANCODE_F12},
              {pc::kPicosPerSecond * 3 / 4, SDL_SCANCODE_F12},
              {pc::kPicosPerSecond, SDL_SCANCODE_PAUSE}};
  const int exit_code = run_session(options, run, directory, errors);
  live.reset();
  bool ok = true;
  const auto check = [&ok](bool held, const char* what) {
    if (!held) std::fprintf(stderr, "failed: %s\n", what);
    ok = ok && held;
  };
  check(exit_code == kTimeLimitExitCode, "the run reached its time limit");
  check(fs::is_regular_file(directory / "intro-0001.png"), "the first F12 saved intro-0001.png");
  check(fs::is_regular_file(directory / "intro-0002.png"), "the second saved intro-0002.png");
  check(!fs::exists(directory / "intro-0003.png"), "nothing else was saved");
  check(!run.frontend_key_reached, "F12 and Pause never reach the emulated keyboard");
  check(!run.returned_while_paused, "the paused run waits for the second Pause");
  check(!run.titles.empty() && run.titles.front() == "Quorvane intro: city 0:00",
        "the title names the part and the moment");
  check(errors.str().find("saved intro-0001.png") != std::string::npos, "F12 says what it saved");
  // The title says it too, for a moment of show time: from the first F12 on
  // (the second's name replaces the first's) until three seconds after the
  // second; the moment goes on in whole seconds of show time.
  check(run.titles_after_keys ==
            std::vector<std::string>{"Quorvane intro: city 0:00",
                                     "Quorvane intro: city 0:00 - saved intro-0001.png",
                                     "Quorvane intro: city 0:00 - saved intro-0002.png",
                                     "Quorvane intro: city 0:01 - saved intro-0002.png",
                                     "Quorvane intro: city 0:02 - saved intro-0002.png",
                                     "Quorvane intro: city 0:03 - saved intro-0002.png",
                                     "Quorvane intro: city 0:03", "Quorvane intro: city 0:04"},
        "the title names each screenshot saved for a moment");
  std::_Exit(ok ? 0 : 1);
}

TEST(LiveKeys, ScreenshotAndPauseBelongToTheWindow) {
  testing::ScratchDirectory directory;
  EXPECT_EXIT(run_live_with_keys(directory.path()), ::testing::ExitedWithCode(0), "");
  const std::vector<uint8_t> png = testing::read_bytes(directory / "intro-0001.png");
  ASSERT_GT(png.size(), 100u);
  // A paletted 320 x 200 picture: width, height, depth 8, colour type 3.
  EXPECT_EQ(png[19], 320 & 0xFF);
  EXPECT_EQ(png[23], 200);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 3);
}

struct SeekKeyCase {
  const char* name;
  SDL_Scancode code;
  bool with_capture;
  // Where the seek goes, pressed at kSeekPressAt (the moment the run takes
  // the key is up to a few event polls later); nothing: no seek.
  std::optional<StartAt> expected;
};

constexpr pc::Picos kSeekPressAt = pc::kPicosPerSecond / 2;
// The key is taken at the run's next look at the window's events, 10 ms of
// the wall clock apart, the virtual time paced to it.
constexpr pc::Picos kSeekTakenWithin = pc::kPicosPerSecond / 4;

class SeekKey : public ::testing::TestWithParam<SeekKeyCase> {};

// The child ends with 0 when every check held (as run_live_with_keys).
void run_live_seek(const fs::path& directory, const SeekKeyCase& key) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  Options options;
  options.no_sound = true;
  options.time_limit = pc::kPicosPerSecond;
  if (key.with_capture) options.wav_file = directory / "show.wav";
  std::ostringstream errors;
  const StopSignals signals;
  std::unique_ptr<Frontend> live = make_live_frontend(options, signals, errors);
  if (!live) std::_Exit(2);
  KeyedLiveRun run(*live);
  run.keys.push_back({kSeekPressAt, key.code});
  const int exit_code = run_session(options, run, directory, errors);
  const std::optional<StartAt> seek = live->take_seek();
  const bool window_open = SDL_GetWindowFromID(1) != nullptr;
  bool ok = true;
  const auto check = [&ok](bool held, const char* what) {
    if (!held) std::fprintf(stderr, "failed: %s\n", what);
    ok = ok && held;
  };
  check(!run.frontend_key_reached, "the seek keys never reach the emulated keyboard");
  check(!live->take_seek(), "a seek is taken once");
  if (!key.expected) {
    check(!seek, "no seek");
    check(exit_code == kTimeLimitExitCode, "the run went on to its time limit");
  } else {
    check(exit_code == 0, "the seek ended the run");
    check(window_open, "the window stays open for the run seen from there");
    check(seek.has_value(), "a seek");
    const pc::Picos* time = seek ? std::get_if<pc::Picos>(&*seek) : nullptr;
    const pc::Picos* expected_time = std::get_if<pc::Picos>(&*key.expected);
    if (time && expected_time && *expected_time > 0) {
      check(*time >= *expected_time && *time <= *expected_time + kSeekTakenWithin,
            "5 s from the moment the key was taken");
    } else {
      check(seek == key.expected, "where the key goes");
    }
  }
  std::_Exit(ok ? 0 : 1);
}

TEST_P(SeekKey, EndsTheRunWithWhereToSeeItFrom) {
  testing::ScratchDirectory directory;
  EXPECT_EXIT(run_live_seek(directory.path(), GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SeekKey,
    ::testing::Values(
        SeekKeyCase{"Right", SDL_SCANCODE_RIGHT, false, kSeekPressAt + 5 * pc::kPicosPerSecond},
        SeekKeyCase{"LeftAtTheStart", SDL_SCANCODE_LEFT, false, pc::Picos{0}},
        SeekKeyCase{"Home", SDL_SCANCODE_HOME, false, pc::Picos{0}},
        SeekKeyCase{"PageDownInTheCity", SDL_SCANCODE_PAGEDOWN, false, StartAt{"maze"}},
        SeekKeyCase{"PageUpNearTheCitysStart", SDL_SCANCODE_PAGEUP, false, pc::Picos{0}},
        SeekKeyCase{"RightWhileRecording", SDL_SCANCODE_RIGHT, true, std::nullopt}),
    [](const ::testing::TestParamInfo<SeekKeyCase>& param) { return param.param.name; });

}  // namespace
}  // namespace frontend

// How a live run starts: the dialog first, a one-line message of the
// program's own when no display or no sound device can be had (not the
// libraries' diagnostics), and the live sound without a gap at its start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/tests/child_process.h"
#include "frontend/tests/test_support.h"

namespace frontend {
namespace {

using testing::ChildDirectories;
using testing::ChildSetup;
using testing::Ending;
using testing::IntroChild;

constexpr char kCardQuestion[] =
    "\n\r\n\rI have [1] a GUS or no Sound card at all or [2] a Soundblaster\n\r";

Ending run_live(const ChildDirectories& directories, std::vector<std::string> args,
                std::vector<std::pair<std::string, std::string>> environment,
                const std::string& typed = "14") {
  ChildSetup setup = directories.setup(std::move(args));
  setup.environment = std::move(environment);
  setup.environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  // What the test does not name is not there.
  setup.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER",
                 "XDG_RUNTIME_DIR"};
  IntroChild child(setup);
  child.type(typed);
  return child.finish();
}

TEST(LiveStart, WithoutAnyDisplaySaysSoBeforeTheDialog) {
  ChildDirectories directories;
  const Ending ending = run_live(directories, {}, {});
  EXPECT_EQ(ending.exit_code, 1);
  EXPECT_EQ(ending.out, "");
  EXPECT_EQ(ending.err,
            "intro: no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
            "with --headless to play without one\n");
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(LiveStart, WithADisplayThatCannotBeReachedAsksFirstAndSaysSoInOneLine) {
  ChildDirectories directories;
  const Ending ending = run_live(directories, {}, {{"DISPLAY", "unix:9999"}});
  EXPECT_EQ(ending.exit_code, 1);
  EXPECT_EQ(ending.out.substr(0, sizeof kCardQuestion - 1), kCardQuestion);
  EXPECT_EQ(ending.err,
            "intro: no display for the window (cannot reach DISPLAY=unix:9999); run with "
            "--headless to play without one\n");
  EXPECT_TRUE(ChildDirectories::names_in(directories.tmp()).empty());
}

TEST(LiveStart, WithoutASoundDeviceSaysSoInOneLineAndPlaysOn) {
  ChildDirectories directories;
  // ALSA with a card that is not there: its library has much to say.
  const Ending ending =
      run_live(directories, {"--time-limit", "0.5"},
               {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "none"}});
  EXPECT_EQ(ending.exit_code, 124) << ending.err;
  const std::string first_line = ending.err.substr(0, ending.err.find('\n') + 1);
  EXPECT_EQ(first_line.rfind("intro: no sound device (", 0), 0u) << ending.err;
  EXPECT_NE(
      first_line.find("); the show runs silently (--no-sound runs without looking for one)\n"),
      std::string::npos)
      << ending.err;
  EXPECT_EQ(ending.err.substr(first_line.size()),
            "intro: the time limit of 0.5 s was reached; stopping\n");
}

class LiveSound : public ::testing::TestWithParam<const char*> {};

// SDL's disk driver writes what the device plays to a file: the first second
// of it is the first second of the headless recording, byte for byte.
TEST_P(LiveSound, StartsWithoutAGap) {
  ChildDirectories directories;
  const std::string played = (directories.cwd() / "played.raw").string();
  const Ending live = run_live(
      directories, {"--time-limit", "1.5"},
      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played}},
      GetParam());
  ASSERT_EQ(live.exit_code, 124) << live.err;
  ChildSetup setup = directories.setup({"--headless", "--time-limit", "1.5", "--wav", "show.wav"});
  IntroChild headless(setup);
  headless.type(GetParam());
  ASSERT_EQ(headless.finish().exit_code, 124);

  const std::vector<uint8_t> wav = testing::read_bytes(directories.cwd() / "show.wav");
  ASSERT_GT(wav.size(), 44u);
  const uint32_t bytes_per_second =
      uint32_t{wav[28]} | uint32_t{wav[29]} << 8 | uint32_t{wav[30]} << 16;
  const std::vector<uint8_t> live_bytes = testing::read_bytes(played);
  ASSERT_GE(live_bytes.size(), bytes_per_second);
  ASSERT_GE(wav.size(), 44 + bytes_per_second);
  const std::vector<uint8_t> live_second(live_bytes.begin(), live_bytes.begin() + bytes_per_second);
  const std::vector<uint8_t> wav_second(wav.begin() + 44, wav.begin() + 44 + bytes_per_second);
  size_t first_difference = 0;
  while (first_difference < bytes_per_second &&
         live_second[first_difference] == wav_second[first_difference]) {
    ++first_difference;
  }
  EXPECT_EQ(first_difference, bytes_per_second) << "the live sound differs from there on";
}

INSTANTIATE_TEST_SUITE_P(Cards, LiveSound, ::testing::Values("14", "212"), [](const auto& test) {
  return std::string(test.param[0] == '1' ? "Gus" : "SoundBlaster");
});

}  // namespace
}  // namespace frontend

// How a live run starts: the dialog first, a one-line message of the
// program's own when no display or no sound device can be had (not the
// libraries' diagnostics), and the live sound without a gap at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/testing/child_process.h"
#include "frontend/testing/test_support.h"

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

// SDL's disk driver writes what the device plays to a file: it starts with
// the headless recording's first block, and its first second is the
// recording's first second. Two things on a busy machine are not the
// program's and are passed over: SDL's own thread may play one block of
// silence before the device is started, when it runs before the call that
// starts it returns; and the device may be starved later on, playing
// silence in between. That the device's first block holds the card's first
// samples, whenever they come, is SampleBuffer's test.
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
  const size_t bytes_per_second =
      uint32_t{wav[28]} | uint32_t{wav[29]} << 8 | uint32_t{wav[30]} << 16;
  const uint8_t silence = wav[34] == 8 ? 0x80 : 0x00;
  // The device's blocks, as the live run asks for them: about 10 ms.
  const uint32_t rate = uint32_t{wav[24]} | uint32_t{wav[25]} << 8 | uint32_t{wav[26]} << 16;
  size_t block_frames = 64;
  while (block_frames < rate / 100) block_frames *= 2;
  const size_t first_block = block_frames * (uint32_t{wav[22]} * wav[34] / 8);
  ASSERT_GE(wav.size(), 44 + bytes_per_second);
  const std::vector<uint8_t> recorded(wav.begin() + 44, wav.begin() + 44 + bytes_per_second);
  const std::vector<uint8_t> heard = testing::read_bytes(played);
  ASSERT_GE(heard.size(), 2 * first_block);
  const auto starts_with_recording = [&](size_t offset) {
    return std::equal(heard.begin() + offset, heard.begin() + offset + first_block,
                      recorded.begin());
  };
  const bool silent_block_first = std::all_of(heard.begin(), heard.begin() + first_block,
                                              [&](uint8_t b) { return b == silence; });
  size_t at = !starts_with_recording(0) && silent_block_first ? first_block : 0;
  EXPECT_TRUE(starts_with_recording(at))
      << "the live sound does not start with the recording's first " << first_block << " bytes";
  size_t passed_over = 0;
  size_t next = 0;
  for (; next < recorded.size() && at < heard.size(); ++at) {
    if (heard[at] == recorded[next]) {
      ++next;
    } else if (next >= first_block && heard[at] == silence) {
      ++passed_over;
    } else {
      break;
    }
  }
  EXPECT_EQ(next, recorded.size()) << "the live sound differs at byte " << at << " of "
                                   << heard.size() << " (" << passed_over << " bytes of silence "
                                   << "passed over before)";
}

// --volume scales the card's samples through SDL's mixing: at 50 each 16-bit
// sample of the Gravis UltraSound's output is half of what it was.
TEST(LiveVolume, HalvesTheSamplesAtFifty) {
  ChildDirectories directories;
  const std::string played = (directories.cwd() / "played.raw").string();
  const Ending live = run_live(
      directories, {"--time-limit", "0.5", "--volume", "50"},
      {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", played}});
  ASSERT_EQ(live.exit_code, 124) << live.err;
  IntroChild headless(
      directories.setup({"--headless", "--time-limit", "0.5", "--wav", "show.wav"}));
  headless.type("14");
  ASSERT_EQ(headless.finish().exit_code, 124);
  const std::vector<uint8_t> wav = testing::read_bytes(directories.cwd() / "show.wav");
  const std::vector<uint8_t> heard = testing::read_bytes(played);
  // The device's first block: 512 stereo frames at 30,870 Hz. As in
  // LiveSound, SDL's thread may play one block of silence before the device
  // is started on a busy machine: the card's first block then follows it.
  constexpr size_t kFirstBlock = 512 * 4;
  ASSERT_GE(wav.size(), 44 + kFirstBlock);
  ASSERT_GE(heard.size(), 2 * kFirstBlock);
  const bool silent_block_first =
      std::all_of(heard.begin(), heard.begin() + kFirstBlock, [](uint8_t b) { return b == 0; });
  const size_t start = silent_block_first ? kFirstBlock : 0;
  int loud = 0;
  for (size_t i = 0; i < kFirstBlock; i += 2) {
    const auto recorded = static_cast<int16_t>(wav[44 + i] | wav[45 + i] << 8);
    const auto halved = static_cast<int16_t>(heard[start + i] | heard[start + i + 1] << 8);
    ASSERT_EQ(halved, recorded * 64 / 128) << "sample " << i / 2;
    if (std::abs(recorded) > 1000) ++loud;
  }
  EXPECT_GT(loud, 0) << "the first block is too quiet to tell";
}

INSTANTIATE_TEST_SUITE_P(Cards, LiveSound, ::testing::Values("14", "212"), [](const auto& test) {
  return std::string(test.param[0] == '1' ? "Gus" : "SoundBlaster");
});

}  // namespace
}  // namespace frontend

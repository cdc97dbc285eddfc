/*
 * Tests the command line parser through its public functions. parse_seconds and parse_start_at are
 * run over tables of texts, where nullopt marks a text that must be refused. parse_command_line is
 * run through the parse helper, which supplies the program name and catches both output streams.
 * Accepted command lines are checked field by field in Options; refused ones by their exit code
 * and by the text of the error.
 */
#include "frontend/cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace frontend {
namespace {

struct SecondsCase {
  const char* text;
  std::optional<pc::Picos> picos;
};

class Seconds : public ::testing::TestWithParam<SecondsCase> {};

// Comparing optionals keeps zero apart from a refusal: "0" must give a value of 0, while "" must
// give no value.
TEST_P(Seconds, ParseExactlyOrNotAtAll) {
  EXPECT_EQ(parse_seconds(GetParam().text), GetParam().picos);
}

// The rows sit on the edges of the format. Twelve decimals reach one picosecond, so
// 165.000000000001 is 165 seconds plus 1, and a thirteenth decimal is refused rather than rounded.
// 1000000 is still accepted, 1000000.1 is not. A point needs a digit on at least one side, so
// ".25" and "3." pass and "." fails. The twenty nines exceed what 64 bits hold, so they must be
// refused and not wrap round.
INSTANTIATE_TEST_SUITE_P(
    Texts, Seconds,
    ::testing::Values(SecondsCase{"0", 0}, SecondsCase{"12", 12 * pc::kPicosPerSecond},
                      SecondsCase{"0.5", pc::kPicosPerSecond / 2},
                      SecondsCase{".25", pc::kPicosPerSecond / 4},
                      SecondsCase{"3.", 3 * pc::kPicosPerSecond},
                      SecondsCase{"165.000000000001", 165 * pc::kPicosPerSecond + 1},
                      SecondsCase{"1000000", 1'000'000 * pc::kPicosPerSecond},
                      SecondsCase{"1000000.1", std::nullopt},
                      SecondsCase{"0.0000000000001", std::nullopt}, SecondsCase{"", std::nullopt},
                      SecondsCase{".", std::nullopt}, SecondsCase{"-1", std::nullopt},
                      SecondsCase{"1e3", std::nullopt}, SecondsCase{"1.2.3", std::nullopt},
                      SecondsCase{" 1", std::nullopt},
                      SecondsCase{"99999999999999999999", std::nullopt}));

// `start` holds a part's name or a time, or nothing where the text is neither.
struct StartAtCase {
  const char* text;
  std::optional<StartAt> start;
};

class StartAtText : public ::testing::TestWithParam<StartAtCase> {};

TEST_P(StartAtText, NamesAPartOrAMoment) {
  EXPECT_EQ(parse_start_at(GetParam().text), GetParam().start);
}

// Part names must match in full and in case: "Maze" and "city2" are refused. A text that is no
// name has to pass as seconds, so "12s" and "-3" fail as well. Starting at 0 is a value of its
// own, distinct from having no start.
INSTANTIATE_TEST_SUITE_P(
    Texts, StartAtText,
    ::testing::Values(StartAtCase{"maze", StartAt{"maze"}},
                      StartAtCase{"credits", StartAt{"credits"}},
                      StartAtCase{"93.5",
                                  StartAt{93 * pc::kPicosPerSecond + pc::kPicosPerSecond / 2}},
                      StartAtCase{"0", StartAt{pc::Picos{0}}}, StartAtCase{"Maze", std::nullopt},
                      StartAtCase{"city2", std::nullopt}, StartAtCase{"-3", std::nullopt},
                      StartAtCase{"", std::nullopt}, StartAtCase{"12s", std::nullopt}));

struct Parsed {
  std::variant<Options, int> result;
  std::string out;
  std::string err;
};

// Takes the arguments by value, so putting "intro" in front as argv[0] leaves the caller's list
// alone. Unlike main's argv, the array has no null pointer after its last entry, so the parser has
// to go by argc. The two texts are filled in after the parse has written them.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "intro");
  std::ostringstream out;
  std::ostringstream err;
  Parsed parsed{parse_command_line(static_cast<int>(args.size()), args.data(), out, err), {}, {}};
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

// Pins the defaults. The time limit, the audio buffer and the start are empty optionals, not
// zeros, so "not given" stays apart from a given value. video_threads is 0 here, a number that
// --video-threads itself refuses, so it cannot be confused with a request.
TEST(CommandLine, NoOptionsKeepTheOriginalsBehaviour) {
  const Parsed parsed = parse({});
  // std::get throws if the parse gave an exit code, which fails the test here.
  const Options& options = std::get<Options>(parsed.result);
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.no_sound);
  EXPECT_TRUE(options.wav_file.empty());
  EXPECT_TRUE(options.log_file.empty());
  EXPECT_TRUE(options.shots.empty());
  EXPECT_TRUE(options.presses.empty());
  EXPECT_FALSE(options.time_limit);
  EXPECT_EQ(options.window_scale, 3);
  EXPECT_FALSE(options.fullscreen);
  EXPECT_EQ(options.scaling, Scaling::kAspect);
  EXPECT_FALSE(options.linear_filter);
  EXPECT_EQ(options.volume_percent, 100);
  EXPECT_FALSE(options.audio_buffer_frames);
  EXPECT_FALSE(options.start_at);
  EXPECT_TRUE(options.video_file.empty());
  EXPECT_EQ(options.video_threads, 0);
}

// Gives many options at once to show that they work together. --headless is absent because it
// excludes the window's options, several of which are set here.
TEST(CommandLine, TakesEveryOption) {
  const Parsed parsed = parse({"--wav",
                               "show.wav",
                               "--shot",
                               "10:city.png",
                               "--shot",
                               "2.5:c:/odd:name.png",
                               "--log",
                               "run.jsonl",
                               "--no-sound",
                               "--time-limit",
                               "30",
                               "--scale",
                               "2",
                               "--fullscreen",
                               "--press",
                               "150:esc",
                               "--press",
                               "0.25:F12",
                               "--video",
                               "show.mp4",
                               "--video-size",
                               "1280x960",
                               "--video-threads",
                               "3",
                               "--start-at",
                               "tunnel",
                               "--scaling",
                               "integer",
                               "--filter",
                               "linear",
                               "--volume",
                               "40",
                               "--audio-buffer",
                               "256"});
  // Stops the test before std::get can throw, and shows the parser's own message as the reason.
  ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
  const Options& options = std::get<Options>(parsed.result);
  EXPECT_FALSE(options.headless);
  EXPECT_EQ(options.wav_file, "show.wav");
  ASSERT_EQ(options.shots.size(), 2u);
  // Repeated shots keep the order of the command line and are not sorted by time: 10 seconds comes
  // before 2.5.
  EXPECT_EQ(options.shots[0].time, 10 * pc::kPicosPerSecond);
  EXPECT_EQ(options.shots[0].file, "city.png");
  // Only the first colon separates time from name: "2.5:c:/odd:name.png" gives 2.5 seconds and the
  // file "c:/odd:name.png", its other colons untouched.
  EXPECT_EQ(options.shots[1].time, 2 * pc::kPicosPerSecond + pc::kPicosPerSecond / 2);
  EXPECT_EQ(options.shots[1].file, "c:/odd:name.png");
  EXPECT_EQ(options.log_file, "run.jsonl");
  EXPECT_TRUE(options.no_sound);
  EXPECT_EQ(options.time_limit, 30 * pc::kPicosPerSecond);
  EXPECT_EQ(options.window_scale, 2);
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.video_file, "show.mp4");
  EXPECT_EQ(options.video_width, 1280);
  EXPECT_EQ(options.video_height, 960);
  EXPECT_EQ(options.video_threads, 3);
  EXPECT_EQ(options.start_at, StartAt{"tunnel"});
  EXPECT_EQ(options.scaling, Scaling::kInteger);
  EXPECT_TRUE(options.linear_filter);
  EXPECT_EQ(options.volume_percent, 40);
  EXPECT_EQ(options.audio_buffer_frames, 256);
  // Presses keep their given order too, 150 seconds before 0.25. Key names turn into key codes
  // during the parse, F12 into 0x58.
  EXPECT_EQ(options.presses, (std::vector<KeyPress>{{150 * pc::kPicosPerSecond, kEscKey},
                                                    {pc::kPicosPerSecond / 4, Set1Key{0x58}}}));
}

// The parameter is the argument list without the program name, which parse adds.
class BadCommandLine : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(BadCommandLine, IsReportedWithExitCodeTwo) {
  const Parsed parsed = parse(GetParam());
  ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
  EXPECT_EQ(std::get<int>(parsed.result), kUsageExitCode);
  // In the program's name, as its other messages.
  EXPECT_TRUE(parsed.err.starts_with("intro: ")) << parsed.err;
}

// Each row should hold a single mistake, or it could pass for the wrong reason. "318x200" is even
// but too narrow, and "8000x400" is even but too wide. "show.mp4.part" shows that the last
// extension decides. "1e2:esc" shows that the time of a press refuses exponents, as parse_seconds
// does. An option at the end without its value, such as "--wav", is a mistake as well.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadCommandLine,
    ::testing::Values(
        std::vector<const char*>{"--shot", "city.png"}, std::vector<const char*>{"--shot", "10:"},
        std::vector<const char*>{"--shot", "-1:a.png"},
        std::vector<const char*>{"--time-limit", "soon"},
        std::vector<const char*>{"--press", "esc"}, std::vector<const char*>{"--press", "10:"},
        std::vector<const char*>{"--press", ":esc"},
        std::vector<const char*>{"--press", "10:escape"},
        std::vector<const char*>{"--press", "10:f13"},
        std::vector<const char*>{"--press", "-1:esc"},
        std::vector<const char*>{"--press", "1e2:esc"}, std::vector<const char*>{"--press"},
        std::vector<const char*>{"--scale", "0"}, std::vector<const char*>{"--scale", "9"},
        std::vector<const char*>{"--wav"}, std::vector<const char*>{"--colour"},
        std::vector<const char*>{"--video-size", "641x400"},
        std::vector<const char*>{"--video-size", "640"},
        std::vector<const char*>{"--video-size", "8000x400"},
        std::vector<const char*>{"--video-size", "0x0"},
        std::vector<const char*>{"--video-size", "318x200"},
        std::vector<const char*>{"--video-threads", "0"},
        std::vector<const char*>{"--video-threads", "65"},
        std::vector<const char*>{"--start-at", "pause"}, std::vector<const char*>{"--start-at"},
        std::vector<const char*>{"--headless", "--audio-buffer", "256"},
        std::vector<const char*>{"--video", "show"},
        std::vector<const char*>{"--video", "show.mp4.part"},
        std::vector<const char*>{"--shot", "10:city"}, std::vector<const char*>{"extra"}));

// `says` is the whole first line of the error text without its line break, program name included.
struct MistakeCase {
  std::vector<const char*> args;
  const char* says;  // the usage error's line
};

class MistakeExplained : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(MistakeExplained, SaysWhatIsWrong) {
  const Parsed parsed = parse(GetParam().args);
  ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
  EXPECT_EQ(std::get<int>(parsed.result), kUsageExitCode);
  // Compares the first line for equality, so a changed word fails the test, while any text after
  // that line is ignored. With no line break at all, find gives npos and substr takes the whole
  // text.
  EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')), GetParam().says);
}

// "320x199" is both odd and too low, yet the message about even numbers is expected: that check
// has to come before the range check. "300x200" is even and so reaches the range message. The
// --headless rows put it before or after the other option, and the message must read the same way
// round in both orders.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, MistakeExplained,
    ::testing::Values(
        MistakeCase{{"--video-size", "641x480"},
                    "intro: --video-size: the width and the height must be even numbers"},
        MistakeCase{{"--video-size", "320x199"},
                    "intro: --video-size: the width and the height must be even numbers"},
        MistakeCase{{"--video-size", "300x200"},
                    "intro: --video-size: the size must be from 320x200 to 7680x4320"},
        MistakeCase{{"--video-size", "1280-960"},
                    "intro: --video-size: expected WxH, e.g. 1280x960"},
        MistakeCase{{"--shot", "10:city.jpg"},
                    "intro: --shot: a shot is a PNG: its name ends in .png"},
        MistakeCase{{"--video", "show.avi"},
                    "intro: --video: a video's name ends in .mp4, .mkv or .webm"},
        MistakeCase{{"--headless", "--fullscreen"}, "intro: --headless excludes --fullscreen"},
        MistakeCase{{"--scale", "2", "--headless"}, "intro: --headless excludes --scale"},
        MistakeCase{{"--headless", "--scaling", "integer"}, "intro: --headless excludes --scaling"},
        MistakeCase{{"--headless", "--filter", "linear"}, "intro: --headless excludes --filter"},
        MistakeCase{{"--headless", "--volume", "50"}, "intro: --headless excludes --volume"},
        MistakeCase{{"--colour"}, "intro: The following argument was not expected: --colour"}));

TEST(CommandLine, HeadlessTakesTheCapturesAndNamesItsShotsInAnyCase) {
  const Parsed parsed = parse({"--headless", "--wav", "show.wav", "--video", "show.WEBM", "--shot",
                               "1:A.PNG", "--time-limit", "3", "--start-at", "maze"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
  const Options& options = std::get<Options>(parsed.result);
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.video_file, "show.WEBM");
  ASSERT_EQ(options.shots.size(), 1u);
  EXPECT_EQ(options.shots[0].file, "A.PNG");
  // The window's options keep their defaults.
  EXPECT_EQ(options.window_scale, 3);
  EXPECT_EQ(options.volume_percent, 100);
}

// Help gives an exit code like a usage error does, but it is 0 and the text goes to `out`. Only
// fragments are looked for, so the layout may change freely. 130 is 128 plus 2, the number of
// SIGINT.
TEST(CommandLine, HelpListsTheOptionsAndTheExitCodes) {
  const Parsed parsed = parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
  EXPECT_EQ(std::get<int>(parsed.result), 0);
  for (const char* text :
       {"--headless", "--wav FILE", "--shot SECONDS:FILE.png", "--log FILE", "--no-sound",
        "--time-limit SECONDS", "--scale N", "--fullscreen", "--press SECONDS:KEY", "124", "130"}) {
    // EXPECT lets the loop go on, so one run names every missing fragment.
    EXPECT_NE(parsed.out.find(text), std::string::npos) << text;
  }
}

// rfind from position 0 can match only at the very start, so this is a prefix test. The version
// after the prefix is left open, and a new release does not break the test.
TEST(CommandLine, VersionIsShownWithExitCodeZero) {
  const Parsed parsed = parse({"--version"});
  ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
  EXPECT_EQ(std::get<int>(parsed.result), 0);
  EXPECT_EQ(parsed.out.rfind("intro (Quorvane release package) ", 0), 0u) << parsed.out;
  EXPECT_EQ(parsed.out.back(), '\n');
}

// "." exists wherever the test runs, so no directory has to be made, and it must come back as
// typed. Without the option the path stays empty, which the program's run takes as the cue to make
// a private directory. A missing directory is refused during the parse, with the usage exit code.
TEST(CommandLine, DosDirectoryIsAnExistingDirectory) {
  const Parsed given = parse({"--dos-dir", "."});
  ASSERT_TRUE(std::holds_alternative<Options>(given.result)) << given.err;
  EXPECT_EQ(std::get<Options>(given.result).dos_directory, ".");
  EXPECT_TRUE(std::get<Options>(parse({}).result).dos_directory.empty());
  const Parsed missing = parse({"--dos-dir", "no/such/directory"});
  ASSERT_TRUE(std::holds_alternative<int>(missing.result));
  EXPECT_EQ(std::get<int>(missing.result), kUsageExitCode);
}

}  // namespace
}  // namespace frontend

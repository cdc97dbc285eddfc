// A run of the intro through the session, headless, with a scripted console:
// the event log, the card plugged in, and every way a run can end.
#include "frontend/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/session/output_file.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "machine/testing/file_size_limit.h"

namespace frontend {
namespace {

using testing::JsonObject;
using testing::ScriptedConsole;

// Shots as the frame's raw pixels: what the session does with shots, without
// an encoder of its own.
bool write_raw_picture(const std::filesystem::path& file, const Frame& frame, std::string& error) {
  return write_output_file(
      file,
      [&frame](std::FILE* out, std::string&) {
        return std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), out) == frame.pixels.size();
      },
      error);
}

// A headless frontend that notes the start of the show and can end the run.
class WatchingFrontend : public Frontend {
 public:
  void show_started(pc::Picos) override {
    started = true;
    if (on_show_started) on_show_started();
  }
  std::optional<int> time_advanced(pc::Machine&, pc::Picos now) override {
    if (on_time) on_time(now);
    if (started && close_window_at_start) return 0;
    if (close_window_at && now >= *close_window_at) return 0;
    return std::nullopt;
  }

  bool started = false;
  bool close_window_at_start = false;
  std::optional<pc::Picos> close_window_at;
  std::function<void()> on_show_started;
  std::function<void(pc::Picos)> on_time;
};

class SessionTest : public ::testing::Test {
 protected:
  static constexpr pc::Picos kSafetyLimit = 400 * pc::kPicosPerSecond;

  struct Result {
    int exit_code = -1;
    std::string errors;
    std::vector<JsonObject> log;
  };

  Result run(std::string_view typed, Options options = {}, Frontend* frontend = nullptr,
             CardFactory cards = plug_named_card) {
    options.headless = true;
    // A show that cannot end (a part waiting for ticks that never come) fails
    // the test instead of hanging it.
    if (!options.time_limit) options.time_limit = kSafetyLimit;
    options.log_file = directory_ / "run.jsonl";
    console_ = std::make_unique<ScriptedConsole>(typed);
    WatchingFrontend headless;
    std::ostringstream errors;
    SessionSetup setup;
    setup.machine.dos_directory = directory_.path();
    setup.plug_card = std::move(cards);
    setup.captures.write_picture = write_raw_picture;
    Result result;
    {
      IntroSession session(options, *console_, frontend ? *frontend : headless, errors, setup);
      result.exit_code = session.run();
    }
    result.errors = errors.str();
    for (const std::string& line : testing::read_lines(directory_ / "run.jsonl")) {
      result.log.push_back(testing::parse_flat_json(line));
    }
    return result;
  }

  static std::vector<std::string> event_names(const Result& result) {
    std::vector<std::string> names;
    for (const JsonObject& line : result.log) names.push_back(line.at("event").text);
    return names;
  }
  static const JsonObject& last_event(const Result& result) {
    EXPECT_FALSE(result.log.empty());
    return result.log.back();
  }
  bool scratch_exists() const { return std::filesystem::exists(directory_ / "distort.tbm"); }

  testing::ScratchDirectory directory_;
  std::unique_ptr<ScriptedConsole> console_;
};

TEST_F(SessionTest, EscPressedInTheCreditsEndsThemAndTheShow) {
  constexpr double kPressAt = 150;
  Options options;
  options.presses = {{static_cast<pc::Picos>(kPressAt) * pc::kPicosPerSecond, kEscKey}};
  const Result result = run("14", options);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  const std::vector<std::string> names = event_names(result);
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
            (std::vector<std::string>{"pause_done", "part_start", "part_end", "scratch_deleted",
                                      "player_stop", "exit"}));
  const JsonObject& start = result.log[names.size() - 5];
  const JsonObject& end = result.log[names.size() - 4];
  EXPECT_EQ(start.at("part").text, "credits");
  EXPECT_EQ(end.at("part").text, "credits");
  // The credits were running when Esc went down, and ended with the frame
  // that saw it: after the next tick.
  EXPECT_LT(std::stod(start.at("t").text), kPressAt);
  EXPECT_GE(std::stod(end.at("t").text), kPressAt);
  EXPECT_LE(std::stod(end.at("t").text), kPressAt + 1.5 / 49.9992);
  EXPECT_LT(std::stoi(end.at("ticks").text), 87 * 24);
  EXPECT_FALSE(scratch_exists());
}

struct DialogCase {
  const char* typed;
  std::vector<std::pair<std::string, JsonObject::mapped_type>> fields;
};

class DialogLogged : public SessionTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogLogged, WithTheCardAndTheSettingsWritten) {
  WatchingFrontend frontend;
  frontend.close_window_at_start = true;
  const Result result = run(GetParam().typed, {}, &frontend);
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  ASSERT_FALSE(result.log.empty());
  const JsonObject& dialog = result.log.front();
  EXPECT_EQ(dialog.at("event").text, "dialog_done");
  EXPECT_EQ(dialog.at("t").text, "0.000000");
  for (const auto& [key, value] : GetParam().fields) {
    ASSERT_TRUE(dialog.count(key)) << key;
    EXPECT_EQ(dialog.at(key).is_string, value.is_string) << key;
    EXPECT_EQ(dialog.at(key).text, value.text) << key;
  }
  EXPECT_EQ(dialog.size(), 2 + GetParam().fields.size());
}

JsonObject::mapped_type number(const char* text) { return {false, text}; }
JsonObject::mapped_type string(const char* text) { return {true, text}; }

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogLogged,
    ::testing::Values(
        DialogCase{"14", {{"card", string("gus")}, {"gus_port", number("576")}}},
        DialogCase{"x0191", {{"card", string("gus")}, {"gus_port", number("528")}}},
        DialogCase{"187", {{"card", string("gus")}, {"gus_port", number("624")}}},
        DialogCase{"212",
                   {{"card", string("sb")}, {"sb_irq", number("5")}, {"sb_dma", number("1")}}},
        DialogCase{"2243",
                   {{"card", string("sb")}, {"sb_irq", number("7")}, {"sb_dma", number("3")}}}));

class CardPlugging : public SessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CardPlugging, PlugsInTheNamedCardUnlessThereIsNoSound) {
  const bool no_sound = GetParam();
  std::vector<intro::DialogAnswers> plugged;
  Options options;
  options.no_sound = no_sound;
  WatchingFrontend frontend;
  frontend.close_window_at_start = true;
  const Result result =
      run("221", options, &frontend, [&](pc::Machine&, const intro::DialogAnswers& answers) {
        plugged.push_back(answers);
        return PluggedCard{};
      });
  EXPECT_EQ(result.exit_code, 0);
  if (no_sound) {
    EXPECT_TRUE(plugged.empty());
  } else {
    ASSERT_EQ(plugged.size(), 1u);
    EXPECT_EQ(plugged[0].card_choice, 1);
    EXPECT_EQ(plugged[0].sb_irq, 7);
    EXPECT_EQ(plugged[0].sb_dma, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, CardPlugging, ::testing::Bool(), [](const auto& param_info) {
  return std::string(param_info.param ? "NoSound" : "NamedCard");
});

class InputEndsEarly : public SessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InputEndsEarly, EndsWithAMessageAndExitCodeOne) {
  const Result result = run(GetParam());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("input ended before the sound card dialog was complete"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(event_names(result), std::vector<std::string>{"exit"});
  EXPECT_EQ(last_event(result).at("code").text, "1");
  EXPECT_FALSE(scratch_exists());
}

// Nothing typed, each question left open, and ignored keys before the end.
INSTANTIATE_TEST_SUITE_P(Inputs, InputEndsEarly,
                         ::testing::Values("", "1", "2", "21", "x", "19", "0a3", "224"));

TEST_F(SessionTest, TimeLimitStopsTheRunLikeASignal) {
  Options options;
  options.time_limit = pc::kPicosPerSecond / 2;
  const Result result = run("14", options);
  EXPECT_EQ(result.exit_code, kTimeLimitExitCode);
  EXPECT_NE(result.errors.find("time limit of 0.5 s was reached"), std::string::npos)
      << result.errors;
  const std::vector<std::string> names = event_names(result);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pause_done"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "scratch_deleted"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "player_stop"), 1);
  const JsonObject& exit = last_event(result);
  EXPECT_EQ(exit.at("code").text, "124");
  // Stopped at the first wait that reaches the limit: within a retrace of it.
  EXPECT_GE(std::stod(exit.at("t").text), 0.5);
  EXPECT_LT(std::stod(exit.at("t").text), 0.5 + 1 / 70.0);
  EXPECT_FALSE(scratch_exists());
}

TEST_F(SessionTest, InterruptDuringTheDialogExitsWith130) {
  console_ = nullptr;
  Options options;
  options.headless = true;
  ScriptedConsole console("2");
  console.interrupt_at_end = true;
  WatchingFrontend frontend;
  std::ostringstream errors;
  SessionSetup setup;
  setup.machine.dos_directory = directory_.path();
  IntroSession session(options, console, frontend, errors, setup);
  EXPECT_EQ(session.run(), kInterruptedExitCode);
  EXPECT_EQ(errors.str(), "");
  EXPECT_FALSE(frontend.started);
  EXPECT_FALSE(scratch_exists());
}

TEST_F(SessionTest, InterruptDuringTheShowRemovesTheScratchFileAndExitsWith130) {
  WatchingFrontend frontend;
  bool staged_file_seen = false;
  frontend.on_show_started = [&] {
    staged_file_seen = scratch_exists();
    console_->interrupt = true;
  };
  const Result result = run("14", {}, &frontend);
  EXPECT_TRUE(staged_file_seen);
  EXPECT_EQ(result.exit_code, kInterruptedExitCode);
  const std::vector<std::string> names = event_names(result);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pause_done"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "scratch_deleted"), 1);
  EXPECT_EQ(last_event(result).at("code").text, "130");
  EXPECT_FALSE(scratch_exists());
}

TEST_F(SessionTest, ClosedWindowEndsTheShowWithExitCodeZero) {
  WatchingFrontend frontend;
  frontend.close_window_at_start = true;
  const Result result = run("14", {}, &frontend);
  EXPECT_EQ(result.exit_code, 0);
  const std::vector<std::string> names = event_names(result);
  EXPECT_EQ(std::count(names.begin(), names.end(), "pause_done"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "scratch_deleted"), 1);
  EXPECT_FALSE(scratch_exists());
}

struct UnwritableCapture {
  const char* name;
  std::filesystem::path Options::*file;  // nullptr: a shot
  const char* path;                      // under the test's directory unless absolute
};

class CaptureThatCannotBeWritten : public SessionTest,
                                   public ::testing::WithParamInterface<UnwritableCapture> {};

TEST_P(CaptureThatCannotBeWritten, EndsTheRunBeforeTheDialog) {
  std::filesystem::create_directory(directory_ / "taken.out");
  const std::filesystem::path path = std::filesystem::path(GetParam().path).is_absolute()
                                         ? std::filesystem::path(GetParam().path)
                                         : directory_ / GetParam().path;
  Options options;
  if (GetParam().file != nullptr) {
    options.*GetParam().file = path;
  } else {
    options.shots = {{pc::kPicosPerSecond, directory_ / "fine.png"}, {0, path}};
  }
  console_ = std::make_unique<ScriptedConsole>("14");
  WatchingFrontend frontend;
  std::ostringstream errors;
  options.headless = true;
  SessionSetup setup;
  setup.machine.dos_directory = directory_.path();
  setup.captures.write_picture = write_raw_picture;
  IntroSession session(options, *console_, frontend, errors, setup);
  EXPECT_EQ(session.run(), 1);
  EXPECT_NE(errors.str().find("intro: cannot write " + path.string()), std::string::npos)
      << errors.str();
  EXPECT_EQ(console_->output, "");
  EXPECT_FALSE(frontend.started);
  EXPECT_FALSE(scratch_exists());
  // The check leaves nothing of its own.
  EXPECT_FALSE(std::filesystem::exists(directory_ / "fine.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Captures, CaptureThatCannotBeWritten,
    ::testing::Values(UnwritableCapture{"WavInAMissingDirectory", &Options::wav_file, "no/a.wav"},
                      UnwritableCapture{"WavOnAFullDevice", &Options::wav_file, "/dev/full"},
                      UnwritableCapture{"LogOverADirectory", &Options::log_file, "taken.out"},
                      UnwritableCapture{"ShotOverADirectory", nullptr, "taken.out"},
                      UnwritableCapture{"ShotInAMissingDirectory", nullptr, "no/a.png"}),
    [](const auto& test) { return std::string(test.param.name); });

// A program that plugs in no picture or video writer (the page) refuses the
// captures that need them, before the dialog.
struct CaptureNotPlugged {
  const char* name;
  std::filesystem::path Options::*file;  // nullptr: a shot
  const char* message;
};

class CaptureWithoutItsWriter : public SessionTest,
                                public ::testing::WithParamInterface<CaptureNotPlugged> {};

TEST_P(CaptureWithoutItsWriter, EndsTheRunBeforeTheDialog) {
  const std::filesystem::path path = directory_ / "capture.out";
  Options options;
  options.headless = true;
  if (GetParam().file != nullptr) {
    options.*GetParam().file = path;
  } else {
    options.shots = {{0, path}};
  }
  console_ = std::make_unique<ScriptedConsole>("14");
  WatchingFrontend frontend;
  std::ostringstream errors;
  SessionSetup setup;
  setup.machine.dos_directory = directory_.path();
  IntroSession session(options, *console_, frontend, errors, setup);
  EXPECT_EQ(session.run(), 1);
  EXPECT_EQ(errors.str(),
            "intro: cannot write " + path.string() + ": " + GetParam().message + "\n");
  EXPECT_EQ(console_->output, "");
  EXPECT_FALSE(frontend.started);
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureWithoutItsWriter,
                         ::testing::Values(CaptureNotPlugged{"Shot", nullptr,
                                                             "this program takes no shots"},
                                           CaptureNotPlugged{"Video", &Options::video_file,
                                                             "this program records no video"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SessionTest, CaptureThatFillsTheDiskIsReportedAndLeftValid) {
  Options options;
  options.wav_file = directory_ / "show.wav";
  options.time_limit = 3 * pc::kPicosPerSecond;
  Result result;
  {
    // Room for about half a second of the GUS's 16-bit stereo.
    const pc::testing::FileSizeLimit disk(100'000);
    result = run("14", options);
  }
  // The capture failed: the time limit that ended the run does not say so.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("cannot write " + (directory_ / "show.wav").string()),
            std::string::npos)
      << result.errors;
  // Reported when it happened, long before the end.
  EXPECT_LT(result.errors.find("cannot write"), result.errors.find("time limit"));
  const std::vector<uint8_t> wav = testing::read_bytes(directory_ / "show.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_LE(wav.size(), 100'000u);
  const auto u32 = [&wav](size_t at) { return testing::u32(wav, at); };
  EXPECT_EQ(u32(40) + 44, wav.size());
  EXPECT_EQ(u32(4) + 8, wav.size());
  EXPECT_EQ(u32(40) % 4, 0u);  // whole stereo frames
}

// How a run with a capture that failed on the way comes to its end.
enum class Ending { kShowsEnd, kTimeLimit, kWindowClosed, kInterrupt };

class CaptureThatFails : public SessionTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(CaptureThatFails, EndsTheRunWithExitCodeOneWhateverEndedIt) {
  constexpr pc::Picos kEndAt = pc::kPicosPerSecond;
  Options options;
  options.shots = {{pc::kPicosPerSecond / 2, "/dev/full"}};
  WatchingFrontend frontend;
  switch (GetParam()) {
    case Ending::kShowsEnd: options.presses = {{150 * pc::kPicosPerSecond, kEscKey}}; break;
    case Ending::kTimeLimit: options.time_limit = kEndAt; break;
    case Ending::kWindowClosed: frontend.close_window_at = kEndAt; break;
    case Ending::kInterrupt:
      frontend.on_time = [this](pc::Picos now) { console_->interrupt = now >= kEndAt; };
      break;
  }
  const Result result = run("14", options, &frontend);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("cannot write /dev/full"), std::string::npos) << result.errors;
  EXPECT_EQ(last_event(result).at("code").text, "1");
  EXPECT_FALSE(scratch_exists());
}

std::string ending_name(const ::testing::TestParamInfo<Ending>& ending) {
  constexpr std::array<const char*, 4> kNames = {"ShowsEnd", "TimeLimit", "WindowClosed",
                                                 "Interrupt"};
  return kNames[static_cast<size_t>(ending.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, CaptureThatFails,
                         ::testing::Values(Ending::kShowsEnd, Ending::kTimeLimit,
                                           Ending::kWindowClosed, Ending::kInterrupt),
                         ending_name);

TEST_F(SessionTest, ShotAfterTheEndIsReportedAsMissing) {
  Options options;
  options.time_limit = pc::kPicosPerSecond;
  options.shots = {{2 * pc::kPicosPerSecond, directory_ / "late.png"}};
  const Result result = run("14", options);
  // A shot asked for and never taken is a capture that failed.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.errors.find("no shot"), std::string::npos) << result.errors;
  EXPECT_FALSE(std::filesystem::exists(directory_ / "late.png"));
}

// Notes every picture it is shown (its time and a digest of its pixels and
// palette) and the sound it is given, before and after the show started.
class RecordingFrontend : public Frontend {
 public:
  struct Shown {
    pc::Picos time;
    uint64_t digest;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  bool wants_frames() const override { return true; }
  void show_started(pc::Picos now) override { started_at = now; }
  void frame_shown(const Frame& frame) override { shown.push_back({frame.time, frame.hash}); }
  void audio_format(const pc::AudioFormat& format) override {
    (started_at ? formats_after_start : formats_before_start).push_back(format.rate_hz);
    frame_bytes = static_cast<size_t>(format.channels * format.bits / 8);
  }
  void audio_samples(std::span<const uint8_t> bytes) override {
    (started_at ? audio_after_start : audio_before_start) += bytes.size();
    if (started_at) sound.insert(sound.end(), bytes.begin(), bytes.end());
  }
  std::optional<int> time_advanced(pc::Machine&, pc::Picos now) override {
    // Every sample up to `now` has been given by now.
    if (started_at) sound_by.push_back({now, sound.size()});
    return std::nullopt;
  }
  std::optional<pc::Picos> started_at;
  // The sound after the start, and how much of it had come at each moment.
  std::vector<uint8_t> sound;
  std::vector<std::pair<pc::Picos, size_t>> sound_by;
  size_t frame_bytes = 0;
  std::vector<int> formats_before_start;
  std::vector<int> formats_after_start;
  std::vector<Shown> shown;
  size_t audio_before_start = 0;
  size_t audio_after_start = 0;
};

// The pictures of a run seen from the retrace at `from`: first the full
// run's picture in view then, then every one the full run showed after it.
void expect_seen_from(pc::Picos from, const RecordingFrontend& full,
                      const RecordingFrontend& skipped) {
  std::vector<RecordingFrontend::Shown> full_from_there;
  std::optional<RecordingFrontend::Shown> in_view;
  for (const RecordingFrontend::Shown& frame : full.shown) {
    if (frame.time <= from) in_view = frame;
    if (frame.time > from) full_from_there.push_back(frame);
  }
  ASSERT_TRUE(in_view);
  ASSERT_FALSE(skipped.shown.empty());
  EXPECT_EQ(skipped.shown.front().digest, in_view->digest);
  EXPECT_EQ(std::vector<RecordingFrontend::Shown>(skipped.shown.begin() + 1, skipped.shown.end()),
            full_from_there);
}

TEST_F(SessionTest, StartAtAPartShowsAndPlaysFromItsStartExactlyAsAFullRun) {
  Options options;
  options.time_limit = 45 * pc::kPicosPerSecond;
  RecordingFrontend full;
  const Result full_run = run("14", options, &full);
  ASSERT_TRUE(full_run.exit_code == 0 || full_run.exit_code == kTimeLimitExitCode)
      << full_run.errors;
  options.start_at = "maze";
  RecordingFrontend skipped;
  const Result skipping_run = run("14", options, &skipped);
  ASSERT_EQ(skipping_run.exit_code, full_run.exit_code) << skipping_run.errors;
  EXPECT_EQ(event_names(skipping_run), event_names(full_run));

  double maze_start = -1;
  for (const JsonObject& line : full_run.log) {
    if (line.at("event").text == "part_start" && line.at("part").text == "maze") {
      maze_start = std::stod(line.at("t").text);
    }
  }
  ASSERT_GT(maze_start, 30);
  ASSERT_TRUE(skipped.started_at);
  EXPECT_NEAR(pc::picos_to_seconds(*skipped.started_at), maze_start, 1e-6);
  EXPECT_EQ(skipped.audio_before_start, 0u);
  // The sound's format comes with the part, as the whole show's with its start.
  EXPECT_TRUE(skipped.formats_before_start.empty());
  EXPECT_EQ(skipped.formats_after_start, full.formats_after_start);
  EXPECT_GT(skipped.audio_after_start, 0u);
  EXPECT_LT(skipped.audio_after_start, full.audio_after_start);
  // The first picture is the one in view when the part starts; the rest are
  // the full run's from there on.
  ASSERT_FALSE(skipped.shown.empty());
  const pc::Picos first = skipped.shown.front().time;
  EXPECT_GE(first, *skipped.started_at);
  expect_seen_from(first, full, skipped);
}

struct MomentCase {
  const char* typed;
  double seconds;
};

class StartAtAMoment : public SessionTest, public ::testing::WithParamInterface<MomentCase> {};

// The picture in view at the moment and every one after it, and the card's
// sound from that retrace on, byte for byte as in a full run.
TEST_P(StartAtAMoment, ShowsAndPlaysExactlyWhatAFullRunDoesFromThere) {
  const auto moment = static_cast<pc::Picos>(GetParam().seconds * pc::kPicosPerSecond);
  Options options;
  options.time_limit = moment + 2 * pc::kPicosPerSecond;
  RecordingFrontend full;
  const Result full_run = run(GetParam().typed, options, &full);
  ASSERT_EQ(full_run.exit_code, kTimeLimitExitCode) << full_run.errors;
  options.start_at = moment;
  RecordingFrontend skipped;
  const Result skipping_run = run(GetParam().typed, options, &skipped);
  ASSERT_EQ(skipping_run.exit_code, kTimeLimitExitCode) << skipping_run.errors;
  EXPECT_EQ(event_names(skipping_run), event_names(full_run));
  ASSERT_TRUE(skipped.started_at && full.started_at);
  EXPECT_EQ(skipped.audio_before_start, 0u);
  EXPECT_EQ(skipped.formats_after_start, full.formats_after_start);

  // Seen from the retrace in view at the moment, or from the show's start.
  const pc::Picos start = *skipped.started_at;
  constexpr pc::Picos kRetracePeriod = pc::kPicosPerSecond / 70;
  if (moment <= *full.started_at) {
    EXPECT_EQ(start, *full.started_at);
  } else {
    EXPECT_LE(start, moment);
    EXPECT_GT(start, moment - kRetracePeriod);
  }
  if (moment <= *full.started_at) {
    EXPECT_EQ(skipped.shown, full.shown);
  } else {
    expect_seen_from(start, full, skipped);
  }

  // The first second of sound is the full run's, starting between what had
  // come before the retrace and what had come after it.
  size_t before = 0;
  size_t after = full.sound.size();
  for (const auto& [now, bytes] : full.sound_by) {
    if (now <= start) before = bytes;
    if (now >= start) after = std::min(after, bytes);
  }
  ASSERT_FALSE(full.formats_after_start.empty());
  const size_t second = static_cast<size_t>(full.formats_after_start.back()) * full.frame_bytes;
  ASSERT_GE(skipped.sound.size(), second);
  std::optional<size_t> found;
  for (size_t offset = before; offset <= after && offset + second <= full.sound.size();
       offset += full.frame_bytes) {
    if (std::equal(skipped.sound.begin(), skipped.sound.begin() + second,
                   full.sound.begin() + offset)) {
      found = offset;
      break;
    }
  }
  EXPECT_TRUE(found) << "the sound after the start is not the full run's at " << before << " to "
                     << after;
}

INSTANTIATE_TEST_SUITE_P(Cards, StartAtAMoment,
                         ::testing::Values(MomentCase{"14", 93.5}, MomentCase{"212", 20.25},
                                           MomentCase{"14", 0}),
                         [](const ::testing::TestParamInfo<MomentCase>& param) {
                           return std::string(param.param.typed[0] == '1' ? "Gus" : "Sb") + "At" +
                                  std::to_string(static_cast<int>(param.param.seconds * 100));
                         });
// With --start-at the times the user gives stay the show's: a shot and a
// press land where they land in a full run, and the log says every event at
// its time, the skipped ones included.
TEST_F(SessionTest, StartAtKeepsTheShowsTimesForShotsPressesAndTheLog) {
  Options options;
  options.presses = {{150 * pc::kPicosPerSecond, kEscKey}};
  options.shots = {{10 * pc::kPicosPerSecond, directory_ / "full.png"}};
  const Result full_run = run("14", options);
  ASSERT_EQ(full_run.exit_code, 0) << full_run.errors;
  options.start_at = "credits";
  options.shots = {{10 * pc::kPicosPerSecond, directory_ / "skipped.png"}};
  const Result skipping_run = run("14", options);
  ASSERT_EQ(skipping_run.exit_code, 0) << skipping_run.errors;
  ASSERT_EQ(skipping_run.log.size(), full_run.log.size());
  for (size_t i = 0; i < full_run.log.size(); ++i) {
    EXPECT_EQ(skipping_run.log[i], full_run.log[i]) << "line " << i + 1 << " of the log";
  }
  // Esc at 150 s ended the credits in both, long before their music ends.
  EXPECT_EQ(last_event(skipping_run).at("code").text, "0");
  const std::vector<uint8_t> city = testing::read_bytes(directory_ / "full.png");
  ASSERT_FALSE(city.empty());
  EXPECT_EQ(testing::read_bytes(directory_ / "skipped.png"), city);
}

TEST_F(SessionTest, StartAtRecordsTheWavFromThePartsFirstRetrace) {
  Options options;
  options.time_limit = 40 * pc::kPicosPerSecond;
  options.wav_file = directory_ / "full.wav";
  const Result full_run = run("14", options);
  ASSERT_EQ(full_run.exit_code, kTimeLimitExitCode) << full_run.errors;
  options.start_at = "maze";
  options.wav_file = directory_ / "maze.wav";
  RecordingFrontend frontend;
  const Result skipping_run = run("14", options, &frontend);
  ASSERT_EQ(skipping_run.exit_code, kTimeLimitExitCode) << skipping_run.errors;
  ASSERT_FALSE(frontend.shown.empty());
  const pc::Picos first_retrace = frontend.shown.front().time;
  ASSERT_GT(first_retrace, 30 * pc::kPicosPerSecond);

  constexpr size_t kHeader = 44;
  const std::vector<uint8_t> full = testing::read_bytes(directory_ / "full.wav");
  const std::vector<uint8_t> maze = testing::read_bytes(directory_ / "maze.wav");
  ASSERT_GT(full.size(), kHeader);
  ASSERT_GT(maze.size(), kHeader);
  // The same format in the header, the card's 16-bit stereo.
  EXPECT_TRUE(std::equal(full.begin() + 20, full.begin() + 36, maze.begin() + 20));
  const uint32_t rate = testing::u32(full, 24);
  const size_t full_frames = (full.size() - kHeader) / 4;
  const size_t maze_frames = (maze.size() - kHeader) / 4;
  // It begins with the card's sample of the part's first retrace...
  const double skipped = static_cast<double>(full_frames - maze_frames);
  EXPECT_NEAR(skipped, pc::picos_to_seconds(first_retrace) * rate, 2.0);
  // ...and holds exactly what the full run holds from there on.
  EXPECT_TRUE(std::equal(maze.begin() + kHeader, maze.end(), full.end() - (maze.size() - kHeader)));
}

TEST_F(SessionTest, StartAtAPartTheRunNeverReachesRecordsNothingAndSaysSo) {
  Options options;
  options.start_at = "credits";
  options.time_limit = 2 * pc::kPicosPerSecond;
  options.wav_file = directory_ / "credits.wav";
  const Result result = run("14", options);
  EXPECT_EQ(result.exit_code, kTimeLimitExitCode) << result.errors;
  EXPECT_NE(result.errors.find("the run ended before credits started"), std::string::npos)
      << result.errors;
  // A valid, empty WAV in the card's format (the GUS's 16-bit stereo).
  const std::vector<uint8_t> wav = testing::read_bytes(directory_ / "credits.wav");
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(testing::u32(wav, 40), 0u);
  EXPECT_EQ(wav[22], 2);
  EXPECT_EQ(wav[34], 16);
}

}  // namespace
}  // namespace frontend

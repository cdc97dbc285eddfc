// Golden frames: every picture the show puts on the monitor, as its virtual
// time and hash_frame, against the committed baseline of each card (gus.txt,
// sb.txt here); the whole show also against the hash of all its sound. Each
// part's test runs the show with the Gravis UltraSound up to that part's end
// and checks the part's frames (the last part's frames are the whole show's
// last, checked there); the whole show runs once per card and also checks the
// run's event log and the machine's state at its end.
//
// A mismatch writes the first differing frame as <test>_actual.png and, when
// the expected picture turns up elsewhere in the run (a shift in time), that
// picture as <test>_expected.png, into QVN_GOLDEN_OUTPUT.
//
// `make golden` (the cmake target `golden`) rewrites the baselines on purpose:
// it runs the whole-show tests with QVN_GOLDEN_UPDATE=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/capture/png_writer.h"
#include "frontend/session/session.h"
#include "frontend/testing/frame_hash.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "intro/driver/show_order.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;
using testing::JsonObject;

// The label of frames shown while no part runs (the dialog, the pause).
constexpr char kNoPart[] = "-";
// The exit code of a run stopped after the part under test.
constexpr int kStoppedAfterPart = 3;
// Keeps a show that cannot end from hanging the test.
constexpr pc::Picos kSafetyLimit = 400 * pc::kPicosPerSecond;

struct Card {
  const char* name;   // the baseline's file name, without ".txt"
  const char* typed;  // the dialog's answers
};
void PrintTo(const Card& card, std::ostream* out) {
  *out << card.name << " (" << card.typed << ")";
}

constexpr Card kGus{"gus", "14"};
constexpr Card kSoundBlaster{"sb", "212"};

struct ShownFrame {
  std::string part;
  std::string time;  // virtual seconds, to the microsecond
  uint64_t hash = 0;
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

struct Baseline {
  std::string sound;
  std::vector<ShownFrame> frames;
};

std::string seconds_text(pc::Picos time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", pc::picos_to_seconds(time));
  return text;
}

std::string hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

fs::path baseline_file(const Card& card) {
  return fs::path(QVN_GOLDEN_DIR) / (std::string(card.name) + ".txt");
}

// The file: comment lines (#), one "sound ..." line, then "part NAME" lines
// each followed by the frames shown in that part, "SECONDS HASH" a line.
std::optional<Baseline> read_baseline(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  Baseline baseline;
  std::string part = kNoPart;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("sound ")) {
      baseline.sound = line.substr(6);
    } else if (line.starts_with("part ")) {
      part = line.substr(5);
    } else {
      std::istringstream fields(line);
      ShownFrame frame{part, "", 0};
      std::string hash;
      if (!(fields >> frame.time >> hash) || hash.size() != 16) return std::nullopt;
      frame.hash = std::strtoull(hash.c_str(), nullptr, 16);
      baseline.frames.push_back(frame);
    }
  }
  return baseline;
}

bool write_baseline(const fs::path& file, const Card& card, const Baseline& baseline) {
  std::ofstream out(file);
  out << "# Every picture the show puts on the monitor with the answers \"" << card.typed
      << "\":\n# its virtual time in seconds and its hash (palette indices and colours).\n"
      << "# Written by `make golden`; do not edit.\n"
      << "sound " << baseline.sound << "\n";
  std::string part;
  for (const ShownFrame& frame : baseline.frames) {
    if (frame.part != part) {
      part = frame.part;
      out << "part " << part << "\n";
    }
    out << frame.time << " " << hex(frame.hash) << "\n";
  }
  return static_cast<bool>(out.flush());
}

// A headless frontend that notes every shown frame with the part it belongs
// to and hashes the sound; compares the frames with the expected ones as they
// come, so that the pictures of the first mismatch can be saved.
class GoldenFrontend final : public Frontend {
 public:
  // Without `expected` (while the baselines are rewritten) nothing is
  // compared.
  GoldenFrontend(std::optional<std::vector<ShownFrame>> expected, std::string stop_after,
                 fs::path output_stem)
      : expected_(std::move(expected)),
        stop_after_(std::move(stop_after)),
        output_stem_(std::move(output_stem)) {
    // Pictures of an earlier run would mislead.
    for (const char* which : {"actual", "expected"}) fs::remove(picture_file(which));
  }

  bool wants_frames() const override { return true; }
  void part_started(std::string_view part) override { part_ = part; }
  void part_ended(std::string_view part) override {
    if (part == stop_after_) stopping_ = stopped_part_ended = true;
    part_ = kNoPart;
  }
  std::optional<int> time_advanced(pc::Machine&, pc::Picos) override {
    if (stopping_) return kStoppedAfterPart;
    return std::nullopt;
  }

  void frame_shown(const Frame& frame) override {
    if (stopping_ || (!stop_after_.empty() && part_ != stop_after_)) return;
    const ShownFrame shown{part_, seconds_text(frame.time), hash_frame(frame)};
    const size_t at = frames.size();
    frames.push_back(shown);
    if (expected_ && !first_mismatch && (at >= expected_->size() || !((*expected_)[at] == shown))) {
      first_mismatch = at;
      write(frame, "actual");
      if (at < expected_->size()) {
        wanted_hash_ = (*expected_)[at].hash;
        for (size_t i = 0; i < recent_count_; ++i) look_for_expected(recent_[i]);
      }
    }
    look_for_expected(frame);
    recent_[recent_next_] = frame;
    recent_next_ = (recent_next_ + 1) % kRecentFrames;
    recent_count_ = std::min(recent_count_ + 1, kRecentFrames);
  }

  void audio_format(const pc::AudioFormat& format) override {
    note_format(std::to_string(format.rate_hz) + "/" + std::to_string(format.channels) + "/" +
                std::to_string(format.bits));
  }
  void audio_samples(std::span<const uint8_t> bytes) override {
    for (const uint8_t byte : bytes) sound_hash_ = (sound_hash_ ^ byte) * 0x100000001B3ull;
    sound_bytes_ += bytes.size();
  }
  std::string sound() const {
    return formats_ + " " + std::to_string(sound_bytes_) + " " + hex(sound_hash_);
  }

  std::vector<ShownFrame> frames;
  bool stopped_part_ended = false;
  std::optional<size_t> first_mismatch;
  std::vector<std::string> pictures_written;

 private:
  static constexpr size_t kRecentFrames = 16;

  void note_format(const std::string& format) {
    formats_ += formats_.empty() ? format : "," + format;
  }
  void look_for_expected(const Frame& frame) {
    if (!wanted_hash_ || hash_frame(frame) != *wanted_hash_) return;
    wanted_hash_.reset();
    write(frame, "expected");
  }
  fs::path picture_file(const char* which) const {
    return output_stem_.string() + "_" + which + ".png";
  }
  void write(const Frame& frame, const char* which) {
    const fs::path file = picture_file(which);
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    std::string error;
    pictures_written.push_back(write_png(file, frame, error) ? file.string() : error);
  }

  const std::optional<std::vector<ShownFrame>> expected_;
  // Empty for the whole show; else frames of that part only, and the run
  // stops at its end.
  const std::string stop_after_;
  const fs::path output_stem_;
  std::string part_ = kNoPart;
  bool stopping_ = false;
  // The last frames shown, oldest first from recent_next_ once full.
  std::vector<Frame> recent_ = std::vector<Frame>(kRecentFrames);
  size_t recent_next_ = 0;
  size_t recent_count_ = 0;
  std::optional<uint64_t> wanted_hash_;
  std::string formats_;
  uint64_t sound_hash_ = 0xCBF29CE484222325ull;
  uint64_t sound_bytes_ = 0;
};

bool updating() {
  const char* update = std::getenv("QVN_GOLDEN_UPDATE");
  return update != nullptr && std::string(update) == "1";
}

std::string test_stem() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string describe(const std::vector<ShownFrame>& frames, size_t at) {
  if (at >= frames.size()) return "no frame";
  return "frame " + std::to_string(at) + " of part " + frames[at].part + " at " + frames[at].time +
         " s, hash " + hex(frames[at].hash);
}

struct ShowRun {
  int exit_code = -1;
  std::string errors;
  std::vector<JsonObject> log;
  // The machine at the end.
  uint8_t video_mode = 0;
  uint8_t master_mask = 0;
};

ShowRun run_show(const Card& card, GoldenFrontend& frontend,
                 const testing::ScratchDirectory& directory) {
  Options options;
  options.headless = true;
  options.time_limit = kSafetyLimit;
  options.log_file = directory / "run.jsonl";
  testing::ScriptedConsole console(card.typed);
  std::ostringstream errors;
  SessionSetup setup;
  setup.machine.dos_directory = directory.path();
  ShowRun run;
  {
    IntroSession session(options, console, frontend, errors, setup);
    run.exit_code = session.run();
    run.video_mode = session.machine().vga().mode();
    run.master_mask = session.machine().pic().master_mask();
  }
  run.errors = errors.str();
  for (const std::string& line : testing::read_lines(directory / "run.jsonl")) {
    run.log.push_back(testing::parse_flat_json(line));
  }
  return run;
}

void expect_frames(const std::vector<ShownFrame>& expected, const GoldenFrontend& frontend) {
  if (!frontend.first_mismatch) {
    EXPECT_EQ(frontend.frames.size(), expected.size());
    return;
  }
  const size_t at = *frontend.first_mismatch;
  std::string pictures;
  for (const std::string& picture : frontend.pictures_written) pictures += "\n  " + picture;
  ADD_FAILURE() << "the shown frames differ from the baseline (" << frontend.frames.size()
                << " shown, " << expected.size() << " expected) first at\n  expected "
                << describe(expected, at) << "\n  shown    " << describe(frontend.frames, at)
                << "\npictures:" << (pictures.empty() ? " none" : pictures)
                << "\nIf the change is meant, rewrite the baselines with `make golden`.";
}

// The frames of one part, from the Gravis UltraSound's baseline.
class PartFrames : public ::testing::TestWithParam<std::string> {};

TEST_P(PartFrames, MatchTheBaseline) {
  if (updating()) GTEST_SKIP() << "the whole-show tests rewrite the baselines";
  const std::optional<Baseline> baseline = read_baseline(baseline_file(kGus));
  ASSERT_TRUE(baseline) << "cannot read " << baseline_file(kGus) << "; run `make golden`";
  std::vector<ShownFrame> expected;
  for (const ShownFrame& frame : baseline->frames) {
    if (frame.part == GetParam()) expected.push_back(frame);
  }
  testing::ScratchDirectory directory;
  GoldenFrontend frontend(expected, GetParam(), fs::path(QVN_GOLDEN_OUTPUT) / test_stem());
  const ShowRun run = run_show(kGus, frontend, directory);
  ASSERT_TRUE(frontend.stopped_part_ended) << run.errors;
  EXPECT_EQ(run.exit_code, kStoppedAfterPart);
  expect_frames(expected, frontend);
}

std::vector<std::string> part_names() {
  std::vector<std::string> names;
  for (const intro::ShowEntry& entry : intro::show_order()) names.emplace_back(entry.name);
  return names;
}

// Every part but the last, whose test is the whole show's.
std::vector<std::string> parts_before_the_last() {
  std::vector<std::string> names = part_names();
  names.pop_back();
  return names;
}

INSTANTIATE_TEST_SUITE_P(Parts, PartFrames, ::testing::ValuesIn(parts_before_the_last()),
                         [](const auto& param_info) { return param_info.param; });

// How long each part lasts: its player ticks (one per path step, script
// entry or credits frame) and its vertical retraces (the city's shutter, the
// maze's end sequence, the title's flash, reveals and pauses, the tunnel's
// frames).
struct PartLength {
  const char* part;
  int ticks;
  int retraces;
};

constexpr PartLength kPartLengths[] = {{"city", 1639, 190},
                                       {"maze", 1899, 61},
                                       {"title", 0, 95 + 6 * 111 * 3 + 3 * (301 + 1)},
                                       {"tunnel", 0, 462},
                                       {"credits", 87 * 24, 0}};
constexpr double kRetracesPerSecond = 70.086;
constexpr int kPauseRetraces = 60;

// The whole show, once per card: its event log, the machine left in text mode
// with every interrupt line open, every frame and the sound.
class WholeShow : public ::testing::TestWithParam<Card> {};

void expect_log_of_a_whole_show(const ShowRun& run, const Card& card) {
  std::vector<std::string> events;
  for (const JsonObject& line : run.log) events.push_back(line.at("event").text);
  const std::vector<std::string> expected = {
      "dialog_done", "staged",     "player_start",    "part_start",  "part_end", "part_start",
      "part_end",    "part_start", "part_end",        "part_start",  "part_end", "pause_done",
      "part_start",  "part_end",   "scratch_deleted", "player_stop", "exit"};
  EXPECT_EQ(events, expected);

  double previous_t = 0;
  std::vector<std::string> parts;
  double part_start_t = 0;
  for (const JsonObject& line : run.log) {
    ASSERT_TRUE(line.count("t") && !line.at("t").is_string);
    const double t = std::stod(line.at("t").text);
    EXPECT_GE(t, previous_t);
    previous_t = t;
    const std::string& event = line.at("event").text;
    if (event == "part_start") {
      part_start_t = t;
      ASSERT_TRUE(line.count("part") && line.at("part").is_string);
      parts.push_back(line.at("part").text);
    }
    if (event == "part_end") {
      ASSERT_TRUE(line.count("part"));
      EXPECT_EQ(line.at("part").text, parts.back());
      ASSERT_TRUE(line.count("frames") && !line.at("frames").is_string);
      ASSERT_TRUE(line.count("ticks") && !line.at("ticks").is_string);
      // A part counts only the frames shown and the ticks seen while it ran.
      const double seconds = t - part_start_t;
      const double most_frames = seconds == 0 ? 0 : std::ceil(seconds * 70.09) + 1;
      const double most_ticks = seconds == 0 ? 0 : std::ceil(seconds * 50.0) + 1;
      EXPECT_LE(std::stod(line.at("frames").text), most_frames) << line.at("part").text;
      EXPECT_LE(std::stod(line.at("ticks").text), most_ticks) << line.at("part").text;
    }
  }
  EXPECT_EQ(parts, part_names());
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().at("code").text, "0");
  EXPECT_EQ(run.log.back().size(), 3u);

  // Each part lasts as long as its ticks and retraces say.
  // The Gravis UltraSound player ticks at 49.9992 Hz; the Sound Blaster
  // player at one tick per 38 interrupts of 8 samples at 15,151.5 Hz.
  const double ticks_per_second = std::string(card.typed) == "14" ? 49.9992 : 15151.5 / 8 / 38;
  std::map<std::string, double> starts;
  std::map<std::string, double> lengths;
  std::map<std::string, int> ticks;
  double last_end = 0;
  double pause = -1;
  double show_start = 0;
  double show_end = 0;
  for (const JsonObject& line : run.log) {
    const std::string& event = line.at("event").text;
    const double t = std::stod(line.at("t").text);
    if (event == "player_start") show_start = t;
    if (event == "part_start") starts[line.at("part").text] = t;
    if (event == "part_end") {
      const std::string& part = line.at("part").text;
      lengths[part] = t - starts[part];
      ticks[part] = std::stoi(line.at("ticks").text);
      last_end = t;
    }
    if (event == "pause_done") pause = t - last_end;
    if (event == "player_stop") show_end = t;
  }
  for (const PartLength& length : kPartLengths) {
    ASSERT_TRUE(lengths.count(length.part)) << length.part;
    const double seconds = length.ticks / ticks_per_second + length.retraces / kRetracesPerSecond;
    // Start-up and the frames around the end of a path take a few retraces.
    EXPECT_NEAR(lengths[length.part], seconds, 0.25) << length.part;
  }
  // The credits take in one tick a frame: every line of the text, fed in.
  EXPECT_EQ(ticks["credits"], 87 * 24);
  EXPECT_NEAR(pause, kPauseRetraces / kRetracesPerSecond, 2 / kRetracesPerSecond);
  EXPECT_NEAR(show_end - show_start, 165, 3);
}

TEST_P(WholeShow, LogsEveryEventAndShowsAndPlaysTheBaseline) {
  const Card& card = GetParam();
  const std::optional<Baseline> baseline = read_baseline(baseline_file(card));
  if (!updating()) {
    ASSERT_TRUE(baseline) << "cannot read " << baseline_file(card) << "; run `make golden`";
  }
  testing::ScratchDirectory directory;
  std::optional<std::vector<ShownFrame>> expected;
  if (!updating()) expected = baseline->frames;
  GoldenFrontend frontend(expected, "", fs::path(QVN_GOLDEN_OUTPUT) / test_stem());
  const ShowRun run = run_show(card, frontend, directory);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  expect_log_of_a_whole_show(run, card);
  EXPECT_FALSE(fs::exists(directory / "distort.tbm"));
  EXPECT_EQ(run.video_mode, 0x03);
  EXPECT_EQ(run.master_mask, 0x00);
  ASSERT_FALSE(frontend.frames.empty());
  if (updating()) {
    ASSERT_TRUE(write_baseline(baseline_file(card), card, {frontend.sound(), frontend.frames}))
        << "cannot write " << baseline_file(card);
    std::printf("wrote %s: %zu frames\n", baseline_file(card).c_str(), frontend.frames.size());
    return;
  }
  expect_frames(baseline->frames, frontend);
  EXPECT_EQ(frontend.sound(), baseline->sound)
      << "the show's sound differs from the baseline; if the change is meant, rewrite the "
         "baselines with `make golden`";
}

INSTANTIATE_TEST_SUITE_P(Cards, WholeShow, ::testing::Values(kGus, kSoundBlaster),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace frontend

// Golden frames and sound: every picture the show puts on the monitor, as its
// virtual time and hash, and the sound the card gives while each part
// runs, as its length and hash, against the committed baseline of each card
// (gus.txt, sb.txt here). Each part's test runs the show with the Gravis
// UltraSound up to that part's end and checks the part's frames and sound
// (the last part's are the whole show's last, checked there); the whole show
// runs once per card and also checks the run's event log and the machine's
// state at its end. Beside them, the song's tick trace (song_ticks.txt): what
// the sequencer has told the player about every channel after every tick, so
// that a change in the music names its first tick.
//
// A mismatch of the frames writes the first differing frame as
// <test>_actual.png and, when the expected picture turns up elsewhere in the
// run (a shift in time), that picture as <test>_expected.png, into
// QVN_GOLDEN_OUTPUT.
//
// `make golden` (the cmake target `golden`) rewrites the baselines on purpose:
// it runs the whole-show and tick trace tests with QVN_GOLDEN_UPDATE=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "intro/data/song_module.h"
#include "intro/driver/show_order.h"
#include "intro/music/sequencer.h"
#include "intro/music/song_source.h"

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
  const char* name;                      // the baseline's file name, without ".txt"
  const char* typed;                     // the dialog's answers
  const intro::SequencerPolicy& policy;  // its player's
};
void PrintTo(const Card& card, std::ostream* out) {
  *out << card.name << " (" << card.typed << ")";
}

constexpr Card kGus{"gus", "14", intro::kGusSequencerPolicy};
constexpr Card kSoundBlaster{"sb", "212", intro::kSbSequencerPolicy};

struct ShownFrame {
  std::string part;
  std::string time;  // virtual seconds, to the microsecond
  uint64_t hash = 0;
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

// The sound the card gave while one part ran (or, "-", while none did), in
// the order heard.
struct SoundStretch {
  std::string part;
  uint64_t bytes = 0;
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a of the bytes
  friend bool operator==(const SoundStretch&, const SoundStretch&) = default;
};

struct Baseline {
  std::string sound_format;
  std::vector<SoundStretch> sound;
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

// A golden file: comment lines (#), then its lines of data.
std::optional<std::vector<std::string>> read_golden(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// `comment`: lines that each start with "# ".
bool write_golden(const fs::path& file, const std::string& comment,
                  const std::vector<std::string>& lines) {
  std::ofstream out(file);
  out << comment << "# Written by `make golden`; do not edit.\n";
  for (const std::string& line : lines) out << line << "\n";
  return static_cast<bool>(out.flush());
}

// The baseline's lines: "format RATE/CHANNELS/BITS" (each format the card
// set, in order), "sound PART BYTES HASH" a stretch, then "part NAME" lines
// each followed by the frames shown in that part, "SECONDS HASH" a line.
std::optional<Baseline> parse_baseline(const std::vector<std::string>& lines) {
  Baseline baseline;
  std::string part = kNoPart;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string first;
    std::string hash;
    fields >> first;
    if (first == "format") {
      fields >> baseline.sound_format;
    } else if (first == "sound") {
      SoundStretch stretch;
      if (!(fields >> stretch.part >> stretch.bytes >> hash) || hash.size() != 16) {
        return std::nullopt;
      }
      stretch.hash = std::strtoull(hash.c_str(), nullptr, 16);
      baseline.sound.push_back(stretch);
    } else if (first == "part") {
      fields >> part;
    } else {
      ShownFrame frame{part, first, 0};
      if (!(fields >> hash) || hash.size() != 16) return std::nullopt;
      frame.hash = std::strtoull(hash.c_str(), nullptr, 16);
      baseline.frames.push_back(frame);
    }
  }
  return baseline;
}

std::optional<Baseline> read_baseline(const fs::path& file) {
  const std::optional<std::vector<std::string>> lines = read_golden(file);
  if (!lines) return std::nullopt;
  return parse_baseline(*lines);
}

bool write_baseline(const fs::path& file, const Card& card, const Baseline& baseline) {
  std::vector<std::string> lines = {"format " + baseline.sound_format};
  for (const SoundStretch& stretch : baseline.sound) {
    lines.push_back("sound " + stretch.part + " " + std::to_string(stretch.bytes) + " " +
                    hex(stretch.hash));
  }
  std::string part;
  for (const ShownFrame& frame : baseline.frames) {
    if (frame.part != part) {
      part = frame.part;
      lines.push_back("part " + part);
    }
    lines.push_back(frame.time + " " + hex(frame.hash));
  }
  return write_golden(file,
                      "# Every picture the show puts on the monitor with the answers \"" +
                          std::string(card.typed) +
                          "\":\n# its virtual time in seconds and its hash (palette indices and "
                          "colours);\n# before them the card's sound format and its sound part "
                          "by part: the bytes\n# the card gave while the part ran (\"-\": while "
                          "none did) and their hash.\n",
                      lines);
}

// A headless frontend that notes every shown frame and every stretch of sound
// with the part it belongs to; compares the frames with the expected ones as
// they come, so that the pictures of the first mismatch can be saved.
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
    const ShownFrame shown{part_, seconds_text(frame.time), frame.hash};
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
    const std::string text = std::to_string(format.rate_hz) + "/" +
                             std::to_string(format.channels) + "/" + std::to_string(format.bits);
    sound_format += sound_format.empty() ? text : "," + text;
  }
  void audio_samples(std::span<const uint8_t> bytes) override {
    if (stopping_ || (!stop_after_.empty() && part_ != stop_after_)) return;
    if (sound.empty() || sound.back().part != part_) sound.push_back({part_});
    SoundStretch& stretch = sound.back();
    for (const uint8_t byte : bytes) stretch.hash = (stretch.hash ^ byte) * 0x100000001B3ull;
    stretch.bytes += bytes.size();
  }

  std::vector<ShownFrame> frames;
  std::string sound_format;
  std::vector<SoundStretch> sound;
  bool stopped_part_ended = false;
  std::optional<size_t> first_mismatch;
  std::vector<std::string> pictures_written;

 private:
  static constexpr size_t kRecentFrames = 16;

  void look_for_expected(const Frame& frame) {
    if (!wanted_hash_ || frame.hash != *wanted_hash_) return;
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

std::string describe(const std::vector<SoundStretch>& sound, size_t at) {
  if (at >= sound.size()) return "no sound";
  return "part " + sound[at].part + ": " + std::to_string(sound[at].bytes) + " bytes, hash " +
         hex(sound[at].hash);
}

constexpr char kRewriteHint[] =
    "\nIf the change is meant, rewrite the baselines with `make golden`.";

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
                << "\npictures:" << (pictures.empty() ? " none" : pictures) << kRewriteHint;
}

void expect_sound(const std::vector<SoundStretch>& expected,
                  const std::vector<SoundStretch>& heard) {
  if (expected == heard) return;
  const auto at = static_cast<size_t>(
      std::mismatch(expected.begin(), expected.end(), heard.begin(), heard.end()).first -
      expected.begin());
  std::string differing;
  for (size_t i = at; i < std::max(expected.size(), heard.size()); ++i) {
    if (i >= expected.size() || i >= heard.size() || !(expected[i] == heard[i])) {
      differing += " " + (i < heard.size() ? heard[i] : expected[i]).part;
    }
  }
  ADD_FAILURE() << "the sound differs from the baseline (" << heard.size() << " stretches heard, "
                << expected.size() << " expected) in part(s)" << differing << "; first in stretch "
                << at << "\n  expected " << describe(expected, at) << "\n  heard    "
                << describe(heard, at) << kRewriteHint;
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
  std::vector<SoundStretch> expected_sound;
  for (const SoundStretch& stretch : baseline->sound) {
    if (stretch.part == GetParam()) expected_sound.push_back(stretch);
  }
  testing::ScratchDirectory directory;
  GoldenFrontend frontend(expected, GetParam(), fs::path(QVN_GOLDEN_OUTPUT) / test_stem());
  const ShowRun run = run_show(kGus, frontend, directory);
  ASSERT_TRUE(frontend.stopped_part_ended) << run.errors;
  EXPECT_EQ(run.exit_code, kStoppedAfterPart);
  expect_frames(expected, frontend);
  expect_sound(expected_sound, frontend.sound);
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
    ASSERT_TRUE(write_baseline(baseline_file(card), card,
                               {frontend.sound_format, frontend.sound, frontend.frames}))
        << "cannot write " << baseline_file(card);
    std::printf("wrote %s: %zu frames, %zu stretches of sound\n", baseline_file(card).c_str(),
                frontend.frames.size(), frontend.sound.size());
    return;
  }
  expect_frames(baseline->frames, frontend);
  EXPECT_EQ(frontend.sound_format, baseline->sound_format) << kRewriteHint;
  expect_sound(baseline->sound, frontend.sound);
}

INSTANTIATE_TEST_SUITE_P(Cards, WholeShow, ::testing::Values(kGus, kSoundBlaster),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// What the sequencer has told the player's output about each channel.
class TracedVoices final : public intro::VoiceOutput {
 public:
  struct Voice {
    uint16_t period = 0;
    uint8_t volume = 0;
    uint8_t sample = 0;
  };

  void start_note(int channel, uint8_t sample, uint8_t, uint16_t period, uint8_t volume) override {
    voices[channel] = {period, volume, sample};
  }
  void set_period(int channel, uint16_t period) override { voices[channel].period = period; }
  void set_volume(int channel, uint8_t volume) override { voices[channel].volume = volume; }

  std::array<Voice, intro::song_module::kChannels> voices{};
};

// The song's tick trace: the sequencer under `policy`, on the song the intro
// carries, from its start until it comes round to order 0, row 0 again. After
// every tick a line per channel, "ORDER ROW TICK CHANNEL PERIOD VOLUME
// SAMPLE": the song position and row of the row last played, the tick within
// that row (0 plays it), and the period, volume and sample number that the
// player's output holds for the channel.
std::vector<std::string> song_ticks(const intro::SequencerPolicy& policy) {
  // Far more than the song's ticks, so that a sequencer that never comes
  // round still ends.
  constexpr int kMostTicks = 100'000;
  TracedVoices output;
  const intro::ModuleImageSong song(intro::song_module_image());
  intro::Sequencer sequencer(policy, song, output);
  sequencer.start();
  std::vector<std::string> lines;
  uint16_t order = 0;
  int row = 0;
  uint32_t tick_in_row = 0;
  for (int tick = 0; tick < kMostTicks; ++tick) {
    const bool plays_row = sequencer.tick_countdown() == 1;
    if (plays_row && tick > 0 && sequencer.song_position() == 0 && sequencer.row() == 0) break;
    if (plays_row) {
      order = sequencer.song_position();
      row = sequencer.row();
      tick_in_row = 0;
    } else {
      ++tick_in_row;
    }
    sequencer.tick();
    for (int channel = 0; channel < intro::song_module::kChannels; ++channel) {
      const TracedVoices::Voice& voice = output.voices[channel];
      lines.push_back(std::to_string(order) + " " + std::to_string(row) + " " +
                      std::to_string(tick_in_row) + " " + std::to_string(channel) + " " +
                      std::to_string(voice.period) + " " + std::to_string(voice.volume) + " " +
                      std::to_string(voice.sample));
    }
  }
  return lines;
}

// The shipped song sequences alike under both players' policies (the points
// where they differ never come up in it), so one trace serves both.
TEST(SongTicks, MatchTheBaselineUnderBothPlayersPolicies) {
  const fs::path file = fs::path(QVN_GOLDEN_DIR) / "song_ticks.txt";
  constexpr int kChannels = intro::song_module::kChannels;
  if (updating()) {
    const std::vector<std::string> gus = song_ticks(kGus.policy);
    EXPECT_EQ(song_ticks(kSoundBlaster.policy), gus)
        << "the players now sequence the song differently: give each a trace of its own";
    ASSERT_TRUE(write_golden(file,
                             "# The song the intro carries as its players sequence it, tick by "
                             "tick from its start\n# until it comes round to order 0, row 0: "
                             "after every tick a line per channel,\n# what the player holds for "
                             "it (the row's own tick is tick 0):\n# order row tick channel "
                             "period volume sample\n",
                             gus))
        << "cannot write " << file;
    std::printf("wrote %s: %zu ticks\n", file.c_str(), gus.size() / kChannels);
    return;
  }
  const std::optional<std::vector<std::string>> expected = read_golden(file);
  ASSERT_TRUE(expected) << "cannot read " << file << "; run `make golden`";
  const auto line_or_end = [](const std::vector<std::string>& lines, size_t index) {
    return index < lines.size() ? lines[index] : std::string("(the end)");
  };
  for (const Card& card : {kGus, kSoundBlaster}) {
    const std::vector<std::string> traced = song_ticks(card.policy);
    if (traced == *expected) continue;
    const auto at = static_cast<size_t>(
        std::mismatch(expected->begin(), expected->end(), traced.begin(), traced.end()).first -
        expected->begin());
    ADD_FAILURE() << "the song's ticks under the " << card.name << " player's policy differ from "
                  << file.filename().string() << " (" << traced.size() / kChannels << " traced, "
                  << expected->size() / kChannels << " expected) first at tick " << at / kChannels
                  << " of the song, channel " << at % kChannels << "\n  expected "
                  << line_or_end(*expected, at) << "\n  traced   " << line_or_end(traced, at)
                  << "\n  (order row tick channel period volume sample)" << kRewriteHint;
  }
}

}  // namespace
}  // namespace frontend

// The intro driver on the emulated machine: the dialog, the staging of the
// song, the interrupt lines, the pause before the last part, the end state,
// failure exits. Each run stops at the event it checks; the whole show, with
// its order of parts, is the golden whole-show runs' (frontend/tests/golden).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/driver/intro_program.h"
#include "machine/testing/file_size_limit.h"
#include "machine/testing/scratch_directory.h"
#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

namespace fs = std::filesystem;

// The exit code of a run stopped from outside at the event a test checks.
constexpr int kStopped = 99;

// Records the driver's reports and lets a test act at each of them; with
// `stop_at` set, asks the machine to stop the program at that event, as a
// signal would, so that a test runs only as much of the show as it checks.
struct RecordingTrace : ShowTrace {
  std::vector<std::string> events;
  DialogAnswers answers;
  std::function<void(const std::string&)> on_event;
  pc::Machine* machine = nullptr;
  std::string stop_at;

  void note(const std::string& event) {
    events.push_back(event);
    if (on_event) on_event(event);
    if (event == stop_at) machine->request_stop(kStopped);
  }
  void dialog_done(const DialogAnswers& given) override {
    answers = given;
    note("dialog_done");
  }
  void staged() override { note("staged"); }
  void player_start() override { note("player_start"); }
  void part_start(std::string_view part) override { note("part_start " + std::string(part)); }
  void part_end(std::string_view part, uint32_t) override { note("part_end " + std::string(part)); }
  void pause_done() override { note("pause_done"); }
  void player_stop() override { note("player_stop"); }
  void scratch_deleted() override { note("scratch_deleted"); }
};

class DriverTest : public ::testing::Test {
 protected:
  // Runs the program on a machine made from `config`; returns its exit code.
  int run_on(pc::MachineConfig config) {
    config.dos_directory = directory_.path();
    machine_ = std::make_unique<pc::Machine>(host_, config);
    trace_.machine = machine_.get();
    program_ = std::make_unique<IntroProgram>(*machine_, trace_);
    try {
      program_->run();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
  }
  // Runs the program with the typed answers; returns its exit code.
  int run(std::string_view typed) {
    host_.type(typed);
    return run_on({});
  }
  fs::path scratch() const { return directory_ / "distort.tbm"; }

  const pc::testing::ScratchDirectory directory_{"qvn_driver"};
  pc::testing::ScriptedHost host_;
  RecordingTrace trace_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<IntroProgram> program_;
};

constexpr char kCardQuestion[] =
    "\n\r\n\rI have [1] a GUS or no Sound card at all or [2] a Soundblaster\n\r";
constexpr char kPortQuestion[] =
    "My GUS port is:\n\r [1] 210h\n\r [2] 220h\n\r [3] 230h\n\r [4] 240h\n\r [5] 250h\n\r [6] "
    "260h\n\r [7] 270h\n\r";
constexpr char kIrqQuestion[] = "My Blasters IRQ is:\n\r [1] IRQ 5\n\r [2] IRQ 7\n\r";
constexpr char kDmaQuestion[] =
    "My Blasters DMA Channel is:\n\r [1]  0   [2]  1  [3]  3  [4] 4 (Just kidding...)\n\r";

struct DialogCase {
  const char* typed;
  uint16_t card;
  uint16_t gus_port;
  uint16_t sb_irq;
  uint16_t sb_dma;
};

class DialogKeys : public DriverTest, public ::testing::WithParamInterface<DialogCase> {};

// The settings are written before the player starts; the run stops there.
TEST_P(DialogKeys, GiveTheSettingsAndOnlyTheQuestions) {
  const DialogCase& c = GetParam();
  trace_.stop_at = "player_start";
  ASSERT_EQ(run(c.typed), kStopped);
  const std::string gus = std::string(kCardQuestion) + kPortQuestion;
  const std::string sb = std::string(kCardQuestion) + kIrqQuestion + kDmaQuestion;
  EXPECT_EQ(host_.console, c.card == 0 ? gus : sb);
  EXPECT_EQ(trace_.answers.card_choice, c.card);
  EXPECT_EQ(program_->card_choice(), c.card);
  if (c.card == 0) {
    EXPECT_EQ(trace_.answers.gus_port, c.gus_port);
    EXPECT_EQ(program_->gus_player().gus_port, c.gus_port);
  } else {
    EXPECT_EQ(program_->sb_player().sb_irq, c.sb_irq);
    EXPECT_EQ(program_->sb_player().sb_dma, c.sb_dma);
    EXPECT_EQ(program_->sb_player().sb_rate_index, 2);
    EXPECT_EQ(trace_.answers.sb_irq, c.sb_irq);
    EXPECT_EQ(trace_.answers.sb_dma, c.sb_dma);
  }
}

INSTANTIATE_TEST_SUITE_P(Typed, DialogKeys,
                         ::testing::Values(DialogCase{"11", 0, 0x210, 0, 0},
                                           DialogCase{"17", 0, 0x270, 0, 0},
                                           // every other key is ignored
                                           DialogCase{"x3\r1\x1b"
                                                      "0894",
                                                      0, 0x240, 0, 0},
                                           DialogCase{"211", 1, 0, 5, 0},
                                           DialogCase{"2 22", 1, 0, 7, 1},
                                           // "4" (just kidding) and "0" are ignored
                                           DialogCase{"2140q3", 1, 0, 5, 3}));

struct LinesCase {
  const char* typed;
  uint8_t master_mask;  // while the show runs
  uint8_t slave_mask;   // at the first part's start and after the end
};

class InterruptLines : public DriverTest, public ::testing::WithParamInterface<LinesCase> {};

// Stopped as the first part starts; the end of a whole show is the same
// shutdown (the golden whole-show runs check its state too).
TEST_P(InterruptLines, OpenForThePlayerDuringTheShowAndAllAtTheEnd) {
  const LinesCase& c = GetParam();
  bool checked = false;
  trace_.on_event = [&](const std::string& event) {
    if (event != "part_start city") return;
    EXPECT_EQ(machine_->pic().master_mask(), c.master_mask);
    EXPECT_EQ(machine_->pic().slave_mask(), c.slave_mask);
    checked = true;
  };
  trace_.stop_at = "part_start city";
  EXPECT_EQ(run(c.typed), kStopped);
  EXPECT_TRUE(checked);
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
  EXPECT_EQ(machine_->pic().slave_mask(), c.slave_mask);
  EXPECT_EQ(machine_->vga().mode(), 0x03);
  EXPECT_FALSE(fs::exists(scratch()));
}

// The Gravis UltraSound path opens only the timer and leaves the slave mask as
// the BIOS set it (8Fh); the Sound Blaster path opens every line but the
// keyboard, and all of the slave controller's.
INSTANTIATE_TEST_SUITE_P(Cards, InterruptLines,
                         ::testing::Values(LinesCase{"14", 0xFE, 0x8F},
                                           LinesCase{"212", 0x02, 0x00}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.typed[0] == '1' ? "Gus" : "Sb");
                         });

TEST_F(DriverTest, PauseBeforeTheCreditsLastsSixtyRetraces) {
  pc::Picos tunnel_end = 0;
  pc::Picos pause_end = 0;
  trace_.on_event = [&](const std::string& event) {
    if (event == "part_end tunnel") tunnel_end = machine_->now();
    if (event == "pause_done") pause_end = machine_->now();
  };
  // Stopped once the pause is over (the credits may end first by themselves).
  trace_.stop_at = "pause_done";
  run("14");
  ASSERT_GT(pause_end, 0);
  // 60 frames of 14.268 ms, give or take the part of a frame already begun.
  const double pause_s = pc::picos_to_seconds(pause_end - tunnel_end);
  EXPECT_GT(pause_s, 59 / 70.086);
  EXPECT_LE(pause_s, 60 / 70.086);
}

TEST_F(DriverTest, ExistingScratchFileIsOverwrittenAndGone) {
  std::ofstream(scratch()) << "an older file of the same name";
  bool file_checked = false;
  trace_.on_event = [&](const std::string& event) {
    if (event != "staged") return;
    std::ifstream staged(scratch(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(staged)), {});
    const std::span<const uint8_t> image = song_module_image();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin(), image.end()));
    file_checked = true;
  };
  trace_.stop_at = "part_start city";
  EXPECT_EQ(run("11"), kStopped);
  EXPECT_TRUE(file_checked);
  EXPECT_FALSE(fs::exists(scratch()));
}

struct StagingFailure {
  const char* name;
  void (*prepare)(const fs::path& scratch, const fs::path& elsewhere);
  uint64_t disk_bytes;
  bool leaves_something;
};

class StagingFailures : public DriverTest, public ::testing::WithParamInterface<StagingFailure> {};

TEST_P(StagingFailures, EndWithFileErrorBeforeAnyPlayer) {
  const fs::path elsewhere = directory_ / "elsewhere.txt";
  std::ofstream(elsewhere) << "someone's file";
  GetParam().prepare(scratch(), elsewhere);
  int exit_code = 0;
  {
    const pc::testing::FileSizeLimit disk(GetParam().disk_bytes);
    exit_code = run("14");
  }
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(fs::file_size(elsewhere), 14u);
  EXPECT_EQ(host_.console, std::string(kCardQuestion) + kPortQuestion + "File Error!");
  EXPECT_EQ(machine_->vga().mode(), 0x03);
  EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "staged"), 0);
  EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "player_start"), 0);
  // The failure exit removes what this run created, and only that.
  EXPECT_EQ(fs::exists(fs::symlink_status(scratch())), GetParam().leaves_something);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StagingFailures,
    ::testing::Values(
        // A directory where the file goes: the create is refused.
        StagingFailure{"Directory",
                       [](const fs::path& p, const fs::path&) { fs::create_directory(p); },
                       RLIM_INFINITY, true},
        // A symbolic link is not followed: the create is refused.
        StagingFailure{
            "Link",
            [](const fs::path& p, const fs::path& elsewhere) { fs::create_symlink(elsewhere, p); },
            RLIM_INFINITY, true},
        // A full disk: the write stores fewer bytes than asked, without an error.
        StagingFailure{"FullDisk", [](const fs::path&, const fs::path&) {}, 1000, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class Cards : public DriverTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Cards, HookEnablesAreClearedBeforeThePlayerStarts) {
  // Whatever the players' data held before the run, no leftover routine is
  // called once a player ticks (the player has ticked by the time the first
  // part starts and installs a routine of its own).
  int leftover_calls = 0;
  const pc::Routine leftover{[](void* calls) { ++*static_cast<int*>(calls); }, &leftover_calls};
  bool checked = false;
  trace_.on_event = [&](const std::string& event) {
    if (event == "staged") {
      for (TickHook* hook : {&program_->gus_player().hook, &program_->sb_player().hook}) {
        hook->hook_routine = leftover;
        hook->hook_enable = 1;
      }
    }
    if (event == "player_start") {
      EXPECT_EQ(program_->gus_player().hook.hook_enable, 0);
      EXPECT_EQ(program_->sb_player().hook.hook_enable, 0);
      checked = true;
    }
  };
  trace_.stop_at = "part_start city";
  EXPECT_EQ(run(GetParam()), kStopped);
  EXPECT_TRUE(checked);
  EXPECT_EQ(leftover_calls, 0);
}

struct PlayerFailure {
  const char* typed;
  const char* console_end;
};

class PlayerFailureExit : public DriverTest, public ::testing::WithParamInterface<PlayerFailure> {};

TEST_P(PlayerFailureExit, OpensTheMasksRemovesTheScratchFileAndEndsWithOne) {
  // Memory ends a few paragraphs above the program's shrunk block, so the
  // player's first allocation fails.
  bool masks_checked = false;
  trace_.on_event = [&](const std::string& event) {
    if (event == "player_start") {
      EXPECT_NE(machine_->pic().master_mask(), 0x00);
      masks_checked = true;
    }
  };
  host_.type(GetParam().typed);
  pc::MachineConfig config;
  config.memory_top_segment = static_cast<uint16_t>(config.psp_segment + 18125 + 16);
  EXPECT_EQ(run_on(config), 1);
  EXPECT_TRUE(masks_checked);
  EXPECT_TRUE(host_.console.ends_with(GetParam().console_end));
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
  EXPECT_FALSE(fs::exists(scratch()));
  EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "part_start city"), 0);
}

INSTANTIATE_TEST_SUITE_P(Players, PlayerFailureExit,
                         ::testing::Values(PlayerFailure{"14", "Ei muistia!"},
                                           PlayerFailure{"212", kDmaQuestion}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.typed[0] == '1' ? "Gus" : "Sb");
                         });

INSTANTIATE_TEST_SUITE_P(Typed, Cards, ::testing::Values("14", "212"), [](const auto& param_info) {
  return std::string(param_info.param[0] == '1' ? "Gus" : "Sb");
});

TEST_F(DriverTest, InputEndingBeforeTheDialogIsAnsweredEndsTheRun) {
  host_.type("2");
  EXPECT_THROW(run_on({}), pc::InputEnded);
  EXPECT_FALSE(fs::exists(scratch()));
}

TEST_F(DriverTest, StopFromOutsideShutsDownAndRemovesTheScratchFile) {
  trace_.on_event = [&](const std::string& event) {
    if (event == "part_start city") machine_->request_stop(130);
  };
  EXPECT_EQ(run("14"), 130);
  EXPECT_FALSE(fs::exists(scratch()));
  EXPECT_EQ(machine_->vga().mode(), 0x03);
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
  // Stopped inside the city, at its first wait: the part never ended.
  EXPECT_EQ(trace_.events,
            (std::vector<std::string>{"dialog_done", "staged", "player_start", "part_start city",
                                      "scratch_deleted", "player_stop"}));
}

TEST_F(DriverTest, ProgramShrinksItsMemoryBlock) {
  trace_.stop_at = "staged";
  EXPECT_EQ(run("14"), kStopped);
  EXPECT_EQ(machine_->dos().block_size(machine_->dos().psp_segment()), 18125);
}

}  // namespace
}  // namespace intro

// The intro driver end to end on the emulated machine: the dialog, the
// staging of the song, the order of the show, the end state, failure exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/driver/intro_program.h"
#include "machine/testing/file_size_limit.h"
#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

namespace fs = std::filesystem;

// Records the driver's reports and lets a test act at each of them.
struct RecordingTrace : ShowTrace {
  std::vector<std::string> events;
  DialogAnswers answers;
  std::function<void(const std::string&)> on_event;

  void note(const std::string& event) {
    events.push_back(event);
    if (on_event) on_event(event);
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
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("qvn_driver_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Runs the program with the typed answers; returns its exit code.
  int run(std::string_view typed) {
    host_.type(typed);
    pc::MachineConfig config;
    config.dos_directory = directory_;
    machine_ = std::make_unique<pc::Machine>(host_, config);
    program_ = std::make_unique<IntroProgram>(*machine_, trace_);
    try {
      program_->run();
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
  }
  fs::path scratch() const { return directory_ / "distort.tbm"; }

  fs::path directory_;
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

TEST_F(DriverTest, DialogAnswersGiveTheSettingsAndOnlyTheQuestions) {
  struct Case {
    const char* typed;
    uint16_t card;
    uint16_t gus_port;
    uint16_t sb_irq;
    uint16_t sb_dma;
    std::string console;
  };
  const std::string gus = std::string(kCardQuestion) + kPortQuestion;
  const std::string sb = std::string(kCardQuestion) + kIrqQuestion + kDmaQuestion;
  const Case cases[] = {
      {"11", 0, 0x210, 0, 0, gus},
      {"17", 0, 0x270, 0, 0, gus},
      {"x3\r1\x1b"
       "0894",
       0, 0x240, 0, 0, gus},  // every other key is ignored
      {"211", 1, 0, 5, 0, sb},
      {"2 22", 1, 0, 7, 1, sb},
      {"2140q3", 1, 0, 5, 3, sb},  // "4" (just kidding) and "0" are ignored
  };
  for (const Case& c : cases) {
    host_ = pc::testing::ScriptedHost();
    trace_ = RecordingTrace();
    ASSERT_EQ(run(c.typed), 0) << c.typed;
    EXPECT_EQ(host_.console, c.console) << c.typed;
    EXPECT_EQ(trace_.answers.card_choice, c.card) << c.typed;
    EXPECT_EQ(program_->card_choice(), c.card) << c.typed;
    if (c.card == 0) {
      EXPECT_EQ(trace_.answers.gus_port, c.gus_port) << c.typed;
      EXPECT_EQ(program_->gus_player().gus_port, c.gus_port) << c.typed;
    } else {
      EXPECT_EQ(program_->sb_player().sb_irq, c.sb_irq) << c.typed;
      EXPECT_EQ(program_->sb_player().sb_dma, c.sb_dma) << c.typed;
      EXPECT_EQ(program_->sb_player().sb_rate_index, 2) << c.typed;
      EXPECT_EQ(trace_.answers.sb_irq, c.sb_irq) << c.typed;
      EXPECT_EQ(trace_.answers.sb_dma, c.sb_dma) << c.typed;
    }
  }
}

TEST_F(DriverTest, ShowRunsThePartsInOrderAndEndsInTextModeWithEverythingOpen) {
  bool file_checked = false;
  trace_.on_event = [&](const std::string& event) {
    if (event == "staged") {
      std::ifstream staged(scratch(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(staged)), {});
      const std::span<const uint8_t> image = song_module_image();
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin(), image.end()));
      file_checked = true;
    }
    if (event == "part_start city") {
      EXPECT_EQ(machine_->pic().master_mask(), 0xFE);
    }
  };
  EXPECT_EQ(run("14"), 0);
  EXPECT_TRUE(file_checked);
  EXPECT_EQ(trace_.events,
            (std::vector<std::string>{"dialog_done", "staged", "player_start", "part_start city",
                                      "part_end city", "part_start maze", "part_end maze",
                                      "part_start title", "part_end title", "part_start tunnel",
                                      "part_end tunnel", "pause_done", "part_start credits",
                                      "part_end credits", "scratch_deleted", "player_stop"}));
  EXPECT_FALSE(fs::exists(scratch()));
  EXPECT_EQ(machine_->vga().mode(), 0x03);
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
}

TEST_F(DriverTest, SoundBlasterPathOpensEveryLineButTheKeyboard) {
  trace_.on_event = [&](const std::string& event) {
    if (event == "part_start city") {
      EXPECT_EQ(machine_->pic().master_mask(), 0x02);
      EXPECT_EQ(machine_->pic().slave_mask(), 0x00);
    }
  };
  EXPECT_EQ(run("212"), 0);
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
  EXPECT_EQ(machine_->pic().slave_mask(), 0x00);
}

TEST_F(DriverTest, PauseBeforeTheCreditsLastsSixtyRetraces) {
  pc::Picos tunnel_end = 0;
  pc::Picos pause_end = 0;
  trace_.on_event = [&](const std::string& event) {
    if (event == "part_end tunnel") tunnel_end = machine_->now();
    if (event == "pause_done") pause_end = machine_->now();
  };
  EXPECT_EQ(run("14"), 0);
  // 60 frames of 14.268 ms, give or take the part of a frame already begun.
  const double pause_s = pc::picos_to_seconds(pause_end - tunnel_end);
  EXPECT_GT(pause_s, 59 / 70.086);
  EXPECT_LE(pause_s, 60 / 70.086);
}

TEST_F(DriverTest, ExistingScratchFileIsOverwrittenAndGone) {
  std::ofstream(scratch()) << "an older file of the same name";
  EXPECT_EQ(run("11"), 0);
  EXPECT_FALSE(fs::exists(scratch()));
}

TEST_F(DriverTest, StagingFailuresEndWithFileErrorBeforeAnyPlayer) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    uint64_t disk_bytes;
    bool leaves_something;
  };
  const fs::path elsewhere = directory_ / "elsewhere.txt";
  const uint64_t no_limit = RLIM_INFINITY;
  const Case cases[] = {
      // A directory where the file goes: the create is refused.
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, no_limit, true},
      // A symbolic link is not followed: the create is refused.
      {"link", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }, no_limit, true},
      // A full disk: the write stores fewer bytes than asked, without an error.
      {"full disk", [](const fs::path&) {}, 1000, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch());
    std::ofstream(elsewhere) << "someone's file";
    c.prepare(scratch());
    host_ = pc::testing::ScriptedHost();
    trace_ = RecordingTrace();
    int exit_code = 0;
    {
      const pc::testing::FileSizeLimit disk(c.disk_bytes);
      exit_code = run("14");
    }
    EXPECT_EQ(exit_code, 1) << c.name;
    EXPECT_EQ(fs::file_size(elsewhere), 14u) << c.name;
    EXPECT_EQ(host_.console, std::string(kCardQuestion) + kPortQuestion + "File Error!") << c.name;
    EXPECT_EQ(machine_->vga().mode(), 0x03) << c.name;
    EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "staged"), 0) << c.name;
    EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "player_start"), 0) << c.name;
    // The failure exit removes what this run created, and only that.
    EXPECT_EQ(fs::exists(fs::symlink_status(scratch())), c.leaves_something) << c.name;
  }
}

TEST_F(DriverTest, HookEnablesAreClearedBeforeThePlayerStarts) {
  // Whatever the players' data held before the run, no leftover routine is
  // called once a player ticks.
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
  for (const char* typed : {"14", "212"}) {
    host_ = pc::testing::ScriptedHost();
    checked = false;
    EXPECT_EQ(run(typed), 0) << typed;
    EXPECT_TRUE(checked) << typed;
  }
  EXPECT_EQ(leftover_calls, 0);
}

TEST_F(DriverTest, PlayerFailureExitOpensTheMasksRemovesTheScratchFileAndEndsWithOne) {
  // Memory ends a few paragraphs above the program's shrunk block, so the
  // player's first allocation fails.
  struct Case {
    const char* typed;
    const char* console_end;
  };
  const Case cases[] = {{"14", "Ei muistia!"}, {"212", kDmaQuestion}};
  for (const Case& c : cases) {
    host_ = pc::testing::ScriptedHost(c.typed);
    trace_ = RecordingTrace();
    bool masks_checked = false;
    trace_.on_event = [&](const std::string& event) {
      if (event == "player_start") {
        EXPECT_NE(machine_->pic().master_mask(), 0x00) << c.typed;
        masks_checked = true;
      }
    };
    pc::MachineConfig config;
    config.dos_directory = directory_;
    config.memory_top_segment = static_cast<uint16_t>(config.psp_segment + 18125 + 16);
    machine_ = std::make_unique<pc::Machine>(host_, config);
    program_ = std::make_unique<IntroProgram>(*machine_, trace_);
    int code = -1;
    try {
      program_->run();
    } catch (const pc::ProgramExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 1) << c.typed;
    EXPECT_TRUE(masks_checked) << c.typed;
    EXPECT_TRUE(host_.console.ends_with(c.console_end)) << c.typed;
    EXPECT_EQ(machine_->pic().master_mask(), 0x00) << c.typed;
    EXPECT_FALSE(fs::exists(scratch())) << c.typed;
    EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "part_start city"), 0)
        << c.typed;
  }
}

TEST_F(DriverTest, InputEndingBeforeTheDialogIsAnsweredEndsTheRun) {
  host_.type("2");
  machine_ = std::make_unique<pc::Machine>(host_, pc::MachineConfig{0x0C00, 0xA000, directory_});
  program_ = std::make_unique<IntroProgram>(*machine_, trace_);
  EXPECT_THROW(program_->run(), pc::InputEnded);
  EXPECT_FALSE(fs::exists(scratch()));
}

TEST_F(DriverTest, StopFromOutsideShutsDownAndRemovesTheScratchFile) {
  trace_.on_event = [&](const std::string& event) {
    if (event == "part_start tunnel") machine_->request_stop(130);
  };
  EXPECT_EQ(run("14"), 130);
  EXPECT_FALSE(fs::exists(scratch()));
  EXPECT_EQ(machine_->vga().mode(), 0x03);
  EXPECT_EQ(machine_->pic().master_mask(), 0x00);
  // Stopped in the pause: the credits never started.
  EXPECT_EQ(std::count(trace_.events.begin(), trace_.events.end(), "part_start credits"), 0);
  EXPECT_EQ(trace_.events.back(), "player_stop");
}

TEST_F(DriverTest, ProgramShrinksItsMemoryBlock) {
  EXPECT_EQ(run("14"), 0);
  EXPECT_EQ(machine_->dos().block_size(machine_->dos().psp_segment()), 18125);
}

}  // namespace
}  // namespace intro

// The Sound Blaster player on the emulated machine and card: the first
// block's silence, ticks locked to the card's clock, the tempo request, the
// stop, and the paths without a card, without a module and without memory.
#include "intro/music/sb_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "intro/music/tests/tiny_module.h"
#include "intro/show/program_constants.h"
#include "intro/show/testing/part_harness.h"
#include "machine/machine.h"
#include "machine/sound_blaster.h"
#include "machine/testing/scratch_directory.h"
#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

using testing::TinyModule;

constexpr pc::Picos kSamplePeriod = 66 * pc::kPicosPerMicrosecond;
constexpr pc::Picos kBlock = 1024 * kSamplePeriod;
// Timer interrupt k of the player's divisor 630 comes at k x this.
constexpr pc::Picos timer_interrupt(int64_t k) { return pc::periods_to_picos(k, 630, 1'193'182); }

using testing::ExitThroughDos;

// A module whose channel 0 plays a loud looped sample from row 0 on.
TinyModule loud_module() {
  TinyModule module(1, 1);
  std::vector<uint8_t> wave;
  for (int i = 0; i < 4096; ++i) wave.push_back(static_cast<uint8_t>(i % 32 < 16 ? 0xF0 : 0x10));
  module.sample(1, wave, 64, 0);
  module.cell(0, 0, 0, {13, 1, 0, 0});
  return module;
}

struct Options {
  bool card = true;
  int card_irq = 5;
  std::optional<TinyModule> module = loud_module();
  uint16_t memory_top_segment = 0xA000;
  uint16_t psp_segment = 0x0C00;
};

struct SbPlayerRun {
  explicit SbPlayerRun(const Options& options = {}) {
    if (options.module) {
      EXPECT_TRUE(directory.write_file(kScratchFileName, options.module->image()));
    }
    machine = std::make_unique<pc::Machine>(
        host, pc::MachineConfig{options.psp_segment, options.memory_top_segment, directory.path()});
    if (options.card)
      card = std::make_unique<pc::SoundBlaster>(*machine, 0x220, options.card_irq, 1);
    failure_exit = std::make_unique<ExitThroughDos>(*machine);
    player = std::make_unique<SbPlayer>(*machine, *failure_exit);
    // As the driver leaves things before the player starts.
    machine->dos().resize(machine->dos().psp_segment(), kProgramParagraphs);
    machine->out8(0x21, 0x02);
    machine->out8(0xA1, 0x00);
    player->sb_irq = 5;
    player->sb_dma = 1;
    player->sb_rate_index = 2;
    player->hook.hook_routine = pc::member_routine<&SbPlayerRun::on_tick>(this);
    player->hook.hook_enable = 1;
  }
  void start() {
    player->sb_load(kScratchFileName);
    player->sb_detect();
    start_time = machine->now();
    player->sb_start();
  }
  void on_tick() { ticks.push_back(machine->now()); }
  void run_for(pc::Picos duration) { machine->advance_to(machine->now() + duration); }

  // Declared first, so that it goes after the machine and the player.
  const pc::testing::ScratchDirectory directory{"qvn_sb_player"};
  pc::testing::ScriptedHost host;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<pc::SoundBlaster> card;
  std::unique_ptr<ExitThroughDos> failure_exit;
  std::unique_ptr<SbPlayer> player;
  std::vector<pc::Picos> ticks;
  pc::Picos start_time = 0;
};

TEST(SbPlayer, FindsTheCardAndPlaysTheFirst200BytesAsSilence) {
  SbPlayerRun run;
  run.start();
  EXPECT_EQ(run.player->status, SbPlayer::kStatusFound);
  EXPECT_EQ(run.player->base_port(), 0x220);
  EXPECT_TRUE(run.card->speaker_on());
  EXPECT_EQ(run.card->time_constant(), 0xBE);
  EXPECT_EQ(run.host.format, (pc::AudioFormat{15152, 1, 8}));
  run.run_for(2 * kBlock);
  ASSERT_GE(run.host.audio.size(), 2048u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(run.host.audio[i], 0x80) << i;
  // Then the note, from the first byte the mixer wrote; the second block
  // goes on without a gap.
  EXPECT_NE(run.host.audio[200], 0x80);
  int silent_after = 0;
  for (size_t i = 200; i < 2048; ++i) silent_after += run.host.audio[i] == 0x80;
  EXPECT_EQ(silent_after, 0);
}

TEST(SbPlayer, OutputBufferStaysInsideOne64KbPage) {
  struct Case {
    uint16_t psp;
    uint32_t address;
  };
  // The usual load address, and one at which the fixed place would cross a
  // page (the buffer then starts at the next page).
  for (const Case c : {Case{0x0C00, 0x0C100 + 0x1000}, Case{0x1ED0, 0x20000}}) {
    Options options;
    options.psp_segment = c.psp;
    SbPlayerRun run(options);
    run.start();
    const uint32_t address = run.player->output_buffer_address();
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(address >> 16, (address + 1023) >> 16);
    EXPECT_EQ(run.machine->dma().address(1), address)
        << "the DMA plays from the buffer's first byte";
  }
}

TEST(SbPlayer, TicksAre49Point84ASecondLockedToTheCardsClock) {
  SbPlayerRun run;
  run.start();
  // Just after the card's 100th end-of-block interrupt the mixer has run 103
  // times in the first block, 128 times in each of the 99 blocks after it,
  // and once in this interrupt: every 38th run, from the first, is a tick.
  run.machine->advance_to(run.start_time + 100 * kBlock);
  ASSERT_EQ(run.card->blocks_completed(), 100u);
  const int runs = 103 + 99 * 128 + 1;
  EXPECT_EQ(run.ticks.size(), static_cast<size_t>((runs - 1) / 38 + 1));
  // Over 20 seconds: 15,151.5 / 8 / 38 = 49.84 ticks a second.
  const size_t before = run.ticks.size();
  run.run_for(20 * pc::kPicosPerSecond);
  EXPECT_NEAR(static_cast<double>(run.ticks.size() - before), 20 * 15151.5 / 8 / 38, 1.0);
}

TEST(SbPlayer, WithoutTheEndOfBlockInterruptTheTicksStopAfterTheFirstBuffer) {
  Options options;
  options.card_irq = 7;  // the player waits on IRQ 5
  SbPlayerRun run(options);
  run.start();
  run.run_for(5 * pc::kPicosPerSecond);
  // 103 mixer runs fill the first buffer: ticks on runs 1, 39 and 77.
  EXPECT_EQ(run.ticks.size(), 3u);
  EXPECT_EQ(run.player->mixer().write_position(), 0);
}

TEST(SbPlayer, TempoRequestOf125Gives37InterruptsPerTick) {
  struct Case {
    uint8_t parameter;
    uint16_t interrupts;
  };
  // Without a tempo the count stays at 38.
  for (const Case c : {Case{0x7D, 37}, Case{0x1F, 38}}) {
    Options options;
    TinyModule module = loud_module();
    module.cell(0, 0, 1, {0, 0, 0xF, c.parameter});
    options.module = module;
    SbPlayerRun run(options);
    run.start();
    run.run_for(50 * kSamplePeriod * 8 * 38);
    EXPECT_EQ(run.player->interrupts_per_tick(), c.interrupts) << int{c.parameter};
    ASSERT_GE(run.ticks.size(), 3u);
    // The first tick is the first timer interrupt; the next come that many
    // interrupts apart.
    EXPECT_EQ(run.ticks[0], run.start_time + timer_interrupt(1));
    EXPECT_EQ(run.ticks[1], run.start_time + timer_interrupt(1 + c.interrupts));
    EXPECT_EQ(run.ticks[2], run.start_time + timer_interrupt(1 + 2 * c.interrupts));
  }
}

TEST(SbPlayer, AfterStopTheTimerRunsAtTheBiosRateAndNoCardInterruptArrives) {
  SbPlayerRun run;
  const pc::Routine bios_timer = run.machine->vector(0x08);
  const pc::Routine card_vector = run.machine->vector(0x0D);
  run.start();
  run.run_for(pc::kPicosPerSecond);
  // The BIOS clock keeps near 18.2 Hz while the player runs (a little less
  // in the first second: the first block has only 103 mixer runs).
  const uint32_t clock_while_playing = run.machine->bios().clock_ticks();
  EXPECT_NEAR(clock_while_playing, 17.5, 1.0);
  const uint16_t module_segment = run.player->module_segment();
  run.player->sb_stop();
  EXPECT_EQ(run.machine->pit().divisor(), 65536u);
  EXPECT_EQ(run.machine->vector(0x08), bios_timer);
  EXPECT_EQ(run.machine->vector(0x0D), card_vector);
  EXPECT_FALSE(run.machine->dos().block_size(module_segment).has_value()) << "module block freed";
  const uint32_t interrupts = run.card->interrupts_raised();
  const size_t ticks = run.ticks.size();
  run.run_for(10 * pc::kPicosPerSecond);
  EXPECT_EQ(run.card->interrupts_raised(), interrupts);
  EXPECT_FALSE(run.card->transfer_running());
  EXPECT_EQ(run.ticks.size(), ticks);
  EXPECT_NEAR(run.machine->bios().clock_ticks() - clock_while_playing, 182.0, 1.0);
}

TEST(SbPlayer, WithoutACardTheTimerAloneDrivesSilentTicks) {
  Options options;
  options.card = false;
  SbPlayerRun run(options);
  run.start();
  EXPECT_EQ(run.player->status, SbPlayer::kStatusNoDsp);
  run.run_for(10 * pc::kPicosPerSecond);
  // 1,193,182 / 630 / 38 = 49.84 ticks a second from the timer alone.
  EXPECT_NEAR(static_cast<double>(run.ticks.size()), 10 * 1193182.0 / 630 / 38, 1.0);
  EXPECT_TRUE(run.host.audio.empty());
  EXPECT_NEAR(run.machine->bios().clock_ticks(), 182.0, 1.0);
  run.player->sb_stop();
  EXPECT_EQ(run.machine->pit().divisor(), 65536u);
}

TEST(SbPlayer, WithoutTheModuleFileItMixesSilenceAndTheTicksGoOn) {
  Options options;
  options.module.reset();
  SbPlayerRun run(options);
  run.player->sb_load(kScratchFileName);
  EXPECT_EQ(run.player->status, SbPlayer::kStatusOpenFailed);
  run.player->sb_detect();
  EXPECT_EQ(run.player->status, SbPlayer::kStatusFound);
  run.player->sb_start();
  run.run_for(10 * pc::kPicosPerSecond);
  EXPECT_NEAR(static_cast<double>(run.ticks.size()), 10 * 15151.5 / 8 / 38, 2.0);
  ASSERT_FALSE(run.host.audio.empty());
  for (const uint8_t byte : run.host.audio) ASSERT_EQ(byte, 0x80);
  run.player->sb_stop();
}

TEST(SbPlayer, NotEnoughMemoryForTheModuleEndsTheProgramWithExitCode1) {
  Options options;
  // The module needs 2,712 paragraphs... here the arena holds fewer.
  TinyModule big = loud_module();
  big.bytes().resize(43376);
  options.module = big;
  options.memory_top_segment = static_cast<uint16_t>(0x0C00 + kProgramParagraphs + 1000);
  SbPlayerRun run(options);
  try {
    run.player->sb_load(kScratchFileName);
    FAIL() << "sb_load returned";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  // What the failure exit stops (a player that never started) stays as it was.
  EXPECT_NO_THROW(run.player->sb_stop());
  EXPECT_EQ(run.machine->pit().divisor(), 65536u);
}

TEST(SbPlayer, ModuleBlockIsOneParagraphMoreThanTheFileAndEntriesBecomeSegments) {
  TinyModule module = loud_module();
  const auto data_position = static_cast<uint16_t>(module.image()[0] | module.image()[1] << 8);
  Options options;
  options.module = module;
  SbPlayerRun run(options);
  run.player->sb_load(kScratchFileName);
  const uint16_t segment = run.player->module_segment();
  EXPECT_EQ(run.machine->dos().block_size(segment), module.image().size() / 16 + 1);
  EXPECT_EQ(run.machine->memory().read16(segment, 0), data_position + segment);
  // Entry 2, empty, points just past the file: into the extra paragraph.
  EXPECT_EQ(run.machine->memory().read16(segment, 10), module.image().size() / 16 + segment);
  run.player->sb_stop();
}

}  // namespace
}  // namespace intro

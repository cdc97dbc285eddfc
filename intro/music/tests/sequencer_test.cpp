// The pattern sequencer under both players' policies, on tiny modules built
// in code: row and effect timing, the commands, and the points where the two
// policies differ.
#include "intro/music/sequencer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "intro/music/song_source.h"
#include "intro/music/tests/tiny_module.h"

namespace intro {
namespace {

using song_module::Cell;
using testing::TinyModule;

// Records every event as one line of text (but those of `ignored_channel`).
class RecordingOutput final : public VoiceOutput {
 public:
  // All numbers go through std::to_string, which promotes a uint8_t to int, so a volume of 64
  // reads "64" and not a character. The expected strings in the cases depend on this exact format.
  void start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                  uint8_t volume) override {
    if (channel == ignored_channel) return;
    events.push_back("start " + std::to_string(channel) + " s" + std::to_string(sample) + " n" +
                     std::to_string(note) + " p" + std::to_string(period) + " v" +
                     std::to_string(volume));
  }
  void set_period(int channel, uint16_t period) override {
    if (channel == ignored_channel) return;
    events.push_back("period " + std::to_string(channel) + " " + std::to_string(period));
  }
  void set_volume(int channel, uint8_t volume) override {
    if (channel == ignored_channel) return;
    events.push_back("volume " + std::to_string(channel) + " " + std::to_string(volume));
  }
  // A tempo request carries no channel, so it is recorded whatever ignored_channel holds.
  void tempo_request(uint8_t tempo) override { events.push_back("tempo " + std::to_string(tempo)); }
  void sample_offset(int channel, uint8_t parameter) override {
    events.push_back("offset " + std::to_string(channel) + " " + std::to_string(parameter));
  }
  std::vector<std::string> events;
  // -1 matches no channel, so nothing is dropped by default. events_of sets 3, because the F cell
  // there stands on a row without a note, and under the GUS policy such a row sends the channel's
  // volume.
  int ignored_channel = -1;
};

// Binds one module and one policy to a started sequencer and collects what it sends. image() is a
// view of the module's bytes and no copy, so each test keeps its module in scope as long as the
// run.
struct SongRun {
  explicit SongRun(const TinyModule& module, const SequencerPolicy& policy)
      : song(module.image()), sequencer(policy, song, output) {
    sequencer.start();
  }
  // Runs `count` ticks and returns the events they sent.
  std::vector<std::string> ticks(int count) {
    // Clearing first limits the result to this call's events. Tests use this to skip ticks: they
    // call ticks() once, drop the result, and compare the next call.
    output.events.clear();
    for (int i = 0; i < count; ++i) sequencer.tick();
    return output.events;
  }
  // The order of these members matters: they are initialised as declared, and the sequencer is
  // constructed with the song and the output, so both must come before it.
  ModuleImageSong song;
  RecordingOutput output;
  Sequencer sequencer;
};

using Events = std::vector<std::string>;

// Sample 1 with default volume 40 serves every case.
TinyModule module_with(int patterns, int length) {
  TinyModule module(patterns, length);
  module.sample(1, {0x80, 0x90}, 40);
  return module;
}

// The same timing under both policies: speed 3 from the first row on
// (channel 3, whose events the cases ignore; a case may put another speed
// there).
TinyModule module_at_speed_three() {
  TinyModule module = module_with(1, 1);
  module.cell(0, 0, 3, {0, 0, 0xF, 3});
  return module;
}

// One scenario with its expected events per policy. At speed 3, tick 1 plays row 0, ticks 2 and 3
// run its effects, and tick 4 plays row 1. So ticks_before 3 starts the comparison on row 1
// itself, and 4 starts it on the first effect tick of row 1.
struct PolicyCase {
  const char* name;
  std::function<void(TinyModule&)> cells;
  int ticks_before;  // ticks run first, events ignored
  int ticks;         // ticks whose events are compared
  Events gus;
  Events sb;
};

// Runs a case's module under `policy` and gives the events of its compared
// ticks.
Events events_of(const PolicyCase& c, const SequencerPolicy& policy) {
  TinyModule module = module_at_speed_three();
  // Runs after the speed cell is written, so a case that writes row 0 of channel 3 replaces speed
  // 3.
  c.cells(module);
  SongRun run(module, policy);
  run.output.ignored_channel = 3;
  run.ticks(c.ticks_before);
  return run.ticks(c.ticks);
}

// Compares each player's complete policy with its own list of events. Several policy fields may
// act together in one case; the next test takes them one by one.
TEST(Sequencer, CommandsUnderBothPolicies) {
  const std::vector<PolicyCase> cases = {
      {"note with C above 64 takes 64, not the sample's volume",
       [](TinyModule& m) {
         m.cell(0, 0, 0, {13, 1, 0xC, 0x50});
       },
       0,
       1,
       {"start 0 s1 n13 p428 v64"},
       {"start 0 s1 n13 p428 v64"}},
      {"note with C20 takes 32",
       [](TinyModule& m) {
         m.cell(0, 0, 2, {30, 1, 0xC, 0x20});
       },
       0,
       1,
       {"start 2 s1 n30 p160 v32"},
       {"start 2 s1 n30 p160 v32"}},
      {"C without a note reaches the output at once",
       [](TinyModule& m) {
         m.cell(0, 0, 1, {13, 1, 0, 0}).cell(0, 1, 1, {0, 0, 0xC, 0x10});
       },
       3,
       1,
       {"volume 1 16"},
       {"volume 1 16"}},
      {"A on a row without a note: the GUS sends the volume on the row, then slides",
       [](TinyModule& m) {
         // The slide adds the high nibble, 3, on each effect tick. The GUS sends 58 on the row,
         // then 61 and 64. The SB sends nothing on the row, then 61, and repeats 61 because it
         // does not take the step to 64.
         m.cell(0, 0, 0, {13, 1, 0xC, 58}).cell(0, 1, 0, {0, 0, 0xA, 0x34});
       },
       3,
       3,
       {"volume 0 58", "volume 0 61", "volume 0 64"},
       {"volume 0 61", "volume 0 61"}},
      {"note 0 with a sample number: the SB takes its default volume",
       [](TinyModule& m) {
         // C sets the volume to 10 on row 0. On row 1 the SB goes back to the sample's 40 and
         // sends it. The GUS sends nothing, as the cell has no command either.
         m.cell(0, 0, 0, {13, 1, 0xC, 10}).cell(0, 1, 0, {0, 1, 0, 0});
       },
       3,
       1,
       {},
       {"volume 0 40"}},
      {"F with 20h or more on a row without a note: the GUS sends the volume, the SB a tempo",
       [](TinyModule& m) {
         // The channel has played nothing yet, so the 64 the GUS sends is the volume a channel
         // starts with.
         m.cell(0, 0, 0, {0, 0, 0xF, 125});
       },
       0,
       1,
       {"volume 0 64"},
       {"tempo 125"}},
      {"command 9 on a row without a note: the GUS sends the volume, the SB the offset",
       [](TinyModule& m) {
         m.cell(0, 0, 2, {0, 0, 0x9, 2});
       },
       0,
       1,
       {"volume 2 64"},
       {"offset 2 2"}},
  };
  for (const PolicyCase& c : cases) {
    EXPECT_EQ(events_of(c, kGusSequencerPolicy), c.gus) << c.name << " (GUS)";
    EXPECT_EQ(events_of(c, kSbSequencerPolicy), c.sb) << c.name << " (SB)";
  }
}

// A behaviour that one policy field alone decides: under either player's
// policy with only that field taken from the other policy, the events are
// those of the policy the field came from.
struct FieldCase {
  // take_field copies the one named field from `from` into `policy`. The scenarios must be chosen
  // so that no other field changes their compared events, since they run on top of both players'
  // policies.
  const char* field;
  void (*take_field)(SequencerPolicy& policy, const SequencerPolicy& from);
  std::vector<PolicyCase> scenarios;
};

TEST(Sequencer, EachPolicyFieldAloneDecidesItsBehaviour) {
  const std::vector<FieldCase> cases = {
      {"starting_speed",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.starting_speed = from.starting_speed;
       },
       {
           {"row 1 comes after the starting speed's ticks",
            [](TinyModule& m) {
              // The empty cell on channel 3 removes the F03 of module_at_speed_three, so the
              // starting speed counts. The compared ticks are 2 to 4: at speed 3 row 1 falls on
              // tick 4, at speed 6 only on tick 7.
              m.cell(0, 0, 3, {0, 0, 0, 0}).cell(0, 1, 0, {13, 1, 0, 0});
            },
            1,
            3,
            {"start 0 s1 n13 p428 v40"},
            {}},
       }},
      {"slide_bounds",
       [](SequencerPolicy& p, const SequencerPolicy& from) { p.slide_bounds = from.slide_bounds; },
       {
           {"slide up stops at 108 or wraps as 16 bits",
            [](TinyModule& m) {
              // Note 36 has period 113 and the slide takes off 50h = 80 per tick. The first step
              // gives 33, which the GUS raises to 108. Without a bound the second step gives 33 -
              // 80 = -47, which is 65489 in 16 bits.
              m.cell(0, 0, 0, {36, 1, 0x1, 0x50});
            },
            1,
            2,
            {"period 0 108", "period 0 108"},
            {"period 0 33", "period 0 65489"}},
           {"slide down stops at 906 or has no bound",
            [](TinyModule& m) {
              // Note 1 has period 856 and the slide adds 32 per tick: 888, then 920, which the GUS
              // holds at 906.
              m.cell(0, 0, 0, {1, 1, 0x2, 0x20});
            },
            1,
            2,
            {"period 0 888", "period 0 906"},
            {"period 0 888", "period 0 920"}},
       }},
      {"slide_to_note_without_note_keeps_target",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.slide_to_note_without_note_keeps_target = from.slide_to_note_without_note_keeps_target;
       },
       {
           {"3 with note 0 keeps the last target at the new speed, or slides nothing",
            [](TinyModule& m) {
              m.cell(0, 0, 0, {13, 1, 0, 0})
                  .cell(0, 1, 0, {20, 1, 0x3, 0x40})
                  .cell(0, 2, 0, {0, 0, 0x3, 0x30});
              // Speed 2 leaves one effect tick per row. Row 1 slides from 428 toward note 20 (285)
              // by 64, to 364. Row 2 has no note: with the target kept it goes on by 48 to 316,
              // otherwise no event comes.
              m.cell(0, 0, 3, {0, 0, 0xF, 2});
            },
            4,
            2,
            {"period 0 316"},
            {}},
       }},
      {"slide_to_note_ends_at_target",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.slide_to_note_ends_at_target = from.slide_to_note_ends_at_target;
       },
       {
           {"slide to note reaches the target: it ends there, or keeps setting it",
            [](TinyModule& m) {
              // Speed 4 gives three effect ticks on row 1. From 428 toward 381 by 32 the first
              // gives 396. The second would pass the target at 364, so it sets 381. The third
              // shows whether the slide is over.
              m.cell(0, 0, 0, {13, 1, 0, 0})
                  .cell(0, 1, 0, {15, 1, 0x3, 0x20})
                  .cell(0, 0, 3, {0, 0, 0xF, 4});
            },
            5,
            3,
            {"period 0 396", "period 0 381"},
            {"period 0 396", "period 0 381", "period 0 381"}},
           {"3 with the target equal to the period: the period stays",
            [](TinyModule& m) {
              // The same note again makes the target equal to the current period, 428. A slide
              // that ends at its target still sends the period once before it stops.
              m.cell(0, 0, 0, {13, 1, 0, 0})
                  .cell(0, 1, 0, {13, 1, 0x3, 0x04})
                  .cell(0, 0, 3, {0, 0, 0xF, 4});
            },
            5,
            3,
            {"period 0 428"},
            {"period 0 428", "period 0 428", "period 0 428"}},
       }},
      {"volume_slide_limit",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.volume_slide_limit = from.volume_slide_limit;
       },
       {
           {"A with both nibbles slides up by x: held at 64, or no step to 64",
            [](TinyModule& m) {
              // Four ticks are skipped, not three, because the tick of row 1 itself sends the
              // volume under one base policy and not under the other. Only the two slide steps are
              // compared.
              m.cell(0, 0, 0, {13, 1, 0xC, 58}).cell(0, 1, 0, {0, 0, 0xA, 0x34});
            },
            4,
            2,
            {"volume 0 61", "volume 0 64"},
            {"volume 0 61", "volume 0 61"}},
           {"A down: held at 0, or no step below 0",
            [](TinyModule& m) {
              // The slide takes off 3 per tick: 5, 2, then -1. One policy holds that at 0; the
              // other refuses the step and sends 2 again.
              m.cell(0, 0, 0, {13, 1, 0xC, 5}).cell(0, 1, 0, {0, 0, 0xA, 0x03});
            },
            4,
            2,
            {"volume 0 2", "volume 0 0"},
            {"volume 0 2", "volume 0 2"}},
       }},
      {"position_jump",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.position_jump = from.position_jump;
       },
       {
           {"B00 on row 0 plays row 0 again, or is ignored",
            [](TinyModule& m) {
              // The jump takes the cell on channel 3 that held the speed, so channel 2 sets speed
              // 3 along with its note. Tick 4 then starts either channel 2 (row 0 again) or
              // channel 0 (row 1), which tells the two outcomes apart.
              m.cell(0, 0, 3, {0, 0, 0xB, 0})
                  .cell(0, 0, 2, {13, 1, 0xF, 3})
                  .cell(0, 1, 0, {13, 1, 0, 0});
            },
            1,
            3,
            {"start 0 s1 n13 p428 v40"},
            {"start 2 s1 n13 p428 v40"}},
       }},
      {"sample_offset",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.sample_offset = from.sample_offset;
       },
       {
           {"command 9 with a note reaches the output before the note, or not at all",
            [](TinyModule& m) {
              m.cell(0, 0, 2, {13, 1, 0x9, 2});
            },
            0,
            1,
            {"start 2 s1 n13 p428 v40"},
            {"offset 2 2", "start 2 s1 n13 p428 v40"}},
       }},
      {"speed_command",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.speed_command = from.speed_command;
       },
       {
           {"F with 20h or more and a note: a speed, or a tempo request",
            [](TinyModule& m) {
              m.cell(0, 0, 0, {13, 1, 0xF, 125});
            },
            0,
            1,
            {"start 0 s1 n13 p428 v40"},
            {"tempo 125", "start 0 s1 n13 p428 v40"}},
       }},
      {"note_zero_takes_sample_volume",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.note_zero_takes_sample_volume = from.note_zero_takes_sample_volume;
       },
       {
           {"note 0 with a sample number and A: the slide starts at the volume of C, or the "
            "sample's",
            [](TinyModule& m) {
              // Row 1 slides up by 1 per tick, from 10 where C left it or from the sample's 40.
              // The tick of the row itself is skipped, as its volume event depends on another
              // field.
              m.cell(0, 0, 0, {13, 1, 0xC, 10}).cell(0, 1, 0, {0, 1, 0xA, 0x10});
            },
            4,
            2,
            {"volume 0 11", "volume 0 12"},
            {"volume 0 41", "volume 0 42"}},
       }},
      {"row_without_note_sends_volume",
       [](SequencerPolicy& p, const SequencerPolicy& from) {
         p.row_without_note_sends_volume = from.row_without_note_sends_volume;
       },
       {
           {"a row with an effect and no note sends the volume, or nothing",
            [](TinyModule& m) {
              // Command 1 serves here as an effect that leaves the volume alone. Only the tick of
              // row 1 is compared, before the slide has moved the period.
              m.cell(0, 0, 0, {13, 1, 0xC, 10}).cell(0, 1, 0, {0, 0, 0x1, 1});
            },
            3,
            1,
            {"volume 0 10"},
            {}},
       }},
  };
  // Holds references, not copies, so the address comparison in the loop below can tell which
  // player a field came from.
  const struct {
    const char* name;
    const SequencerPolicy& policy;
  } policies[] = {{"GUS", kGusSequencerPolicy}, {"SB", kSbSequencerPolicy}};
  for (const FieldCase& c : cases) {
    for (const PolicyCase& scenario : c.scenarios) {
      // A scenario with equal expectations would pass whatever the field held, so it could prove
      // nothing about that field.
      ASSERT_NE(scenario.gus, scenario.sb) << c.field << ": " << scenario.name;
      // Runs all four pairs of base and source. Where both are the same player the policy is
      // unchanged; in the other two pairs exactly one field differs from the base.
      for (const auto& base : policies) {
        for (const auto& source : policies) {
          SequencerPolicy policy = base.policy;
          c.take_field(policy, source.policy);
          const Events& expected =
              &source.policy == &kGusSequencerPolicy ? scenario.gus : scenario.sb;
          EXPECT_EQ(events_of(scenario, policy), expected)
              << c.field << ": " << scenario.name << " (the " << base.name << " policy with the "
              << source.name << "'s " << c.field << ")";
        }
      }
    }
  }
}

TEST(Sequencer, StartingSpeedIsThreeOrSixTicksPerRow) {
  for (const bool gus : {true, false}) {
    TinyModule module = module_with(1, 1);
    module.cell(0, 1, 0, {13, 1, 0, 0});
    SongRun run(module, gus ? kGusSequencerPolicy : kSbSequencerPolicy);
    const int speed = gus ? 3 : 6;
    EXPECT_TRUE(run.ticks(speed).empty()) << "row 1 comes only after the speed's ticks";
    EXPECT_EQ(run.ticks(1), Events{"start 0 s1 n13 p428 v40"});
  }
}

TEST(Sequencer, F00StaysOnTheRowFor65536TicksWithEffectsRunning) {
  for (const bool gus : {true, false}) {
    TinyModule module = module_with(1, 1);
    module.cell(0, 0, 0, {13, 1, 0xF, 0x00}).cell(0, 0, 1, {0, 0, 0xA, 0x01});
    module.cell(0, 1, 0, {25, 1, 0, 0});
    SongRun run(module, gus ? kGusSequencerPolicy : kSbSequencerPolicy);
    run.ticks(1);
    // Tick 1 played the row, so these 65535 ticks complete its 65536. The slide on channel 1 goes
    // on sending an event each tick after the volume has run down to 0.
    const Events effects = run.ticks(65535);
    EXPECT_EQ(effects.size(), 65535u) << "one volume-slide event per tick";
    // row() already names the row to be played next while row 0 is still running its effects.
    EXPECT_EQ(run.sequencer.row(), 1);
    EXPECT_EQ(run.ticks(1), Events{"start 0 s1 n25 p214 v40"});
  }
}

TEST(Sequencer, PatternBreakAdvancesOnceToRowZeroOfTheNextPosition) {
  struct Case {
    const char* name;
    std::vector<int> break_channels;
  };
  for (const Case& c : {Case{"D00 on row 0", {0}}, Case{"D on three channels", {0, 2, 3}}}) {
    for (const bool gus : {true, false}) {
      TinyModule module = module_with(3, 3);
      // The order table differs from the positions, so position 1 (pattern 2) cannot be mistaken
      // for pattern 1. A break counted once per channel would also show, as three channels would
      // move past position 1.
      module.order(0, 0).order(1, 2).order(2, 1);
      for (const int channel : c.break_channels) module.cell(0, 0, channel, {0, 0, 0xD, 0x12});
      module.cell(2, 0, 0, {13, 1, 0, 0});
      SongRun run(module, gus ? kGusSequencerPolicy : kSbSequencerPolicy);
      run.ticks(1);
      EXPECT_EQ(run.sequencer.song_position(), 1) << c.name;
      EXPECT_EQ(run.sequencer.current_pattern(), 2) << c.name;
      EXPECT_EQ(run.sequencer.row(), 0) << c.name;
      const int speed = gus ? 3 : 6;
      // A break does not cut its row short: the remaining speed - 1 ticks pass first, and the last
      // tick of this call plays row 0 of pattern 2.
      EXPECT_EQ(run.ticks(speed), Events{"start 0 s1 n13 p428 v40"}) << c.name;
    }
  }
}

TEST(Sequencer, AfterTheLastOrderEntryTheSongGoesOnAtPositionZeroRowZero) {
  TinyModule module = module_with(2, 2);
  module.order(0, 1).order(1, 0);
  module.cell(0, 0, 0, {0, 0, 0xF, 1});  // speed 1 from pattern 0 on
  module.cell(1, 0, 0, {13, 1, 0xF, 1});
  module.cell(0, 63, 1, {0, 0, 0xC, 7});
  SongRun run(module, kSbSequencerPolicy);
  // Pattern 1 at position 0, then pattern 0 at position 1; 128 rows at one
  // tick each, the last of them row 63 of pattern 0.
  const Events all = run.ticks(128);
  EXPECT_EQ(all.back(), "volume 1 7");
  EXPECT_EQ(run.sequencer.song_position(), 0);
  EXPECT_EQ(run.sequencer.row(), 0);
  EXPECT_EQ(run.sequencer.current_pattern(), 1);
  EXPECT_EQ(run.ticks(1), Events{"start 0 s1 n13 p428 v40"}) << "no pause before position 0";
  EXPECT_EQ(run.sequencer.channel(1).volume, 7) << "channel volumes carry over the loop";
}

TEST(Sequencer, PositionJumpActsOnlyUnderTheSbPolicy) {
  struct Case {
    uint8_t target;
    uint16_t sb_position;
  };
  // A jump at or beyond the song length starts the song again.
  for (const Case c : {Case{2, 2}, Case{0, 0}, Case{3, 0}, Case{200, 0}}) {
    for (const bool gus : {true, false}) {
      TinyModule module = module_with(1, 3);
      module.cell(0, 0, 1, {0, 0, 0xB, c.target});
      SongRun run(module, gus ? kGusSequencerPolicy : kSbSequencerPolicy);
      run.ticks(1);
      EXPECT_EQ(run.sequencer.song_position(), gus ? 0 : c.sb_position) << int{c.target};
      EXPECT_EQ(run.sequencer.row(), gus ? 1 : 0) << int{c.target};
    }
  }
}

TEST(Sequencer, SbSpeedCommandSetsTheCountdownAndTheNextRowComesThatManyTicksLater) {
  TinyModule module = module_with(1, 1);
  // 1Fh is the highest parameter the SB takes as a speed; from 20h on it is a tempo request.
  module.cell(0, 0, 0, {0, 0, 0xF, 0x1F}).cell(0, 1, 0, {13, 1, 0, 0});
  SongRun run(module, kSbSequencerPolicy);
  run.ticks(1);
  EXPECT_EQ(run.sequencer.speed(), 0x1F);
  EXPECT_EQ(run.sequencer.tick_countdown(), 0x1F);
  // The countdown goes from 31 to 1 in these 30 ticks. At 1 the next tick plays a row.
  EXPECT_TRUE(run.ticks(0x1E).empty());
  EXPECT_EQ(run.ticks(1), Events{"start 0 s1 n13 p428 v40"});
}

TEST(Sequencer, MalformedCellsStayInsideEveryTable) {
  // Note above 36, sample 0 and above 31, a pattern the song does not hold.
  TinyModule module = module_with(1, 2);
  module.order(1, 200);
  // Note 37 starts with period 0 but keeps sample 1's volume of 40. Sample 0 starts with volume 0.
  // Command 3 on channel 2 makes note 255 a slide target, so that channel starts nothing.
  module.cell(0, 0, 0, {37, 1, 0, 0}).cell(0, 0, 1, {13, 0, 0, 0}).cell(0, 0, 2, {255, 99, 0x3, 1});
  module.cell(0, 0, 3, {13, 32, 0xD, 0});
  SongRun run(module, kSbSequencerPolicy);
  // The extra parentheses keep the macro from taking the commas inside the braces as separators of
  // its arguments.
  EXPECT_EQ(run.ticks(1),
            (Events{"start 0 s1 n37 p0 v40", "start 1 s0 n13 p428 v0", "start 3 s32 n13 p428 v0"}));
  EXPECT_EQ(run.sequencer.current_pattern(), 200);
  // The slide toward the period of a note above 36 (0) runs for the rest of
  // the row; then the missing pattern plays empty rows.
  EXPECT_EQ(run.ticks(5), Events(5, "period 2 0"));
  // At 6 ticks per row, row 63 of the missing pattern is played on tick 63 * 6 + 1 = 379, which is
  // 64 * 6 - 5. All 64 rows are covered, and the run stops before position 0 starts its notes
  // again.
  EXPECT_TRUE(run.ticks(64 * 6 - 5).empty());
}

}  // namespace
}  // namespace intro

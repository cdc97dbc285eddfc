// The Gravis UltraSound player's life on the machine: its port traffic in
// order (set-up, upload, voice events, stop), the card-memory image, the
// timer at 49.9992 Hz with and without a card, the BIOS timer after
// gus_stop, failure exits with code 1, and malformed modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/music/tests/gus_test_support.h"
#include "intro/music/tests/tiny_module.h"

namespace intro::testing {
namespace {

using song_module::Cell;

// One access at the card's ports, by offset from the base: 'b' byte write,
// 'w' word write, 'r' byte read.
struct PortOp {
  char kind = 'b';
  uint16_t offset = 0;
  uint16_t value = 0;
  friend bool operator==(const PortOp&, const PortOp&) = default;
};

std::ostream& operator<<(std::ostream& out, const PortOp& op) {
  return out << op.kind << " P+" << std::hex << op.offset << " " << op.value << std::dec;
}

// Stands at the card's ports and records what the player does there.
class PortRecorder final : public pc::IoDevice {
 public:
  uint8_t in8(uint16_t port) override {
    ops.push_back({'r', static_cast<uint16_t>(port - kGusPort), 0});
    return 0xFF;
  }
  void out8(uint16_t port, uint8_t value) override {
    ops.push_back({'b', static_cast<uint16_t>(port - kGusPort), value});
  }
  void out16(uint16_t port, uint16_t value) override {
    ops.push_back({'w', static_cast<uint16_t>(port - kGusPort), value});
  }
  std::vector<PortOp> take() { return std::exchange(ops, {}); }

  std::vector<PortOp> ops;
};

// The port traffic that register accesses make, written the way the player's
// steps are listed.
class Traffic {
 public:
  void voice(int v) { byte(0x102, static_cast<uint16_t>(v)); }
  void write8(uint8_t reg, uint8_t value) {
    byte(0x103, reg);
    byte(0x105, value);
  }
  void write16(uint8_t reg, uint16_t value) {
    byte(0x103, reg);
    ops.push_back({'w', 0x104, value});
  }
  void read8(uint8_t reg) {
    byte(0x103, reg);
    read(0x105);
  }
  void read(uint16_t offset) { ops.push_back({'r', offset, 0}); }
  void byte(uint16_t offset, uint16_t value) { ops.push_back({'b', offset, value}); }
  void address(uint8_t high_register, uint32_t card_address) {
    write16(high_register, static_cast<uint16_t>(card_address >> 7));
    write16(static_cast<uint8_t>(high_register + 1), static_cast<uint16_t>(card_address << 9));
  }
  void upload(uint32_t card_address, uint8_t value) {
    write16(0x43, static_cast<uint16_t>(card_address));
    write8(0x44, static_cast<uint8_t>(card_address >> 16));
    byte(0x107, value);
  }
  void stop_voices(int highest) {
    for (int v = highest; v >= 0; --v) {
      voice(v);
      write8(0x00, 0x03);
      write8(0x0D, 0x03);
    }
  }

  std::vector<PortOp> ops;
};

::testing::AssertionResult same_traffic(const std::vector<PortOp>& actual,
                                        const std::vector<PortOp>& expected) {
  const size_t common = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < common; ++i) {
    if (!(actual[i] == expected[i])) {
      return ::testing::AssertionFailure()
             << "access " << i << ": " << actual[i] << ", expected " << expected[i];
    }
  }
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.size() << " accesses, expected " << expected.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(GusTest, PortTrafficOfStartVoiceEventsAndStopInTheirOrder) {
  TinyModule module;
  module.sample(1, {0x90, 0xA0, 0xB0}, 40).sample(2, {0x11, 0x22, 0x33, 0x44}, 64, 1);
  module.cell(0, 0, 0, {13, 1, 0, 0})
      .cell(0, 0, 1, {25, 2, 0xC, 0x20})
      .cell(0, 0, 2, {0, 0, 0xC, 0x10})
      .cell(0, 1, 0, {0, 0, 0x1, 2});
  write_module(module.image());
  boot(std::nullopt);
  PortRecorder recorder;
  machine_->attach_ports(kGusPort, kGusPort + 0x107, &recorder);
  ASSERT_EQ(start(), std::nullopt);

  Traffic start;
  // Reset and set-up.
  start.write8(0x4C, 0x00);
  for (int i = 0; i < 6; ++i) start.read(0x000);
  start.write8(0x4C, 0x01);
  for (int i = 0; i < 6; ++i) start.read(0x000);
  start.write8(0x41, 0x00);
  start.write8(0x45, 0x00);
  start.write8(0x49, 0x00);
  start.write8(0x0E, 0xD3);
  start.read(0x006);
  for (const int reg : {0x41, 0x49, 0x8F}) start.read8(static_cast<uint8_t>(reg));
  start.stop_voices(31);
  for (const int reg : {0x41, 0x49, 0x8F}) start.read8(static_cast<uint8_t>(reg));
  start.write8(0x4C, 0x07);
  for (int v = 0; v < 20; ++v) {
    start.voice(v);
    start.write8(0x06, 0x3F);
    start.write16(0x09, 0x4E20);
  }
  for (int v = 8; v >= 0; --v) {
    start.voice(v);
    start.write8(0x0C, 0x07);
  }
  // Upload: each sample reversed and signed, back to back from 0; each empty
  // entry one byte, whatever the staging buffer holds first (here the last
  // stored byte read, 44h).
  start.upload(0, 0x10);
  start.upload(1, 0x20);
  start.upload(2, 0x30);
  for (uint32_t i = 0; i < 4; ++i)
    start.upload(3 + i, static_cast<uint8_t>((0x11 + 0x11 * i) ^ 0x80));
  for (uint32_t entry = 3; entry <= 31; ++entry) start.upload(4 + entry, 0x44 ^ 0x80);
  for (int v = 3; v >= 0; --v) {
    start.voice(v);
    start.write16(0x09, 0x0000);
  }
  start.byte(0x000, 0x01);  // mix control: output on
  // Row 0. Channel 0: note 13 (period 428) with sample 1, volume 40.
  start.voice(0);
  start.write8(0x00, 0x02);
  start.write16(0x01, 276);
  start.write8(0x07, 0x4E);
  start.write8(0x08, 0xD5);
  start.write8(0x0D, 0x00);
  start.write8(0x06, 0x1F);
  start.address(0x0A, 0);
  start.address(0x04, 2);
  start.write8(0x00, 0x00);
  // Channel 1: note 25 (period 214) with sample 2 and C20; the loop address
  // is start + (last index - loop restart) - 1 = 3 + 2 - 1.
  start.voice(1);
  start.write8(0x00, 0x02);
  start.write16(0x01, 552);
  start.write8(0x07, 0x4E);
  start.write8(0x08, 0xD1);
  start.write8(0x0D, 0x00);
  start.write8(0x06, 0x1F);
  start.address(0x0A, 3);
  start.address(0x04, 6);
  start.address(0x02, 4);
  start.write8(0x00, 0x08);
  // Channel 2: C10 without a note sets the volume at once.
  start.voice(2);
  start.write16(0x09, 0xC3F0);
  EXPECT_TRUE(same_traffic(recorder.take(), start.ops));

  // Ticks 1 and 2 have nothing to do; row 1 (tick 3) starts a slide up on
  // channel 0 and, without a note, sends its volume; tick 4 slides.
  run_to_tick(2);
  EXPECT_TRUE(recorder.take().empty());
  run_to_tick(4);
  Traffic row1;
  row1.voice(0);
  row1.write16(0x09, 0xD550);
  row1.voice(0);
  row1.write16(0x01, 277);  // period 426
  EXPECT_TRUE(same_traffic(recorder.take(), row1.ops));

  player_->gus_stop();
  Traffic stop;
  stop.stop_voices(19);
  EXPECT_TRUE(same_traffic(recorder.take(), stop.ops));
  machine_->detach_ports(kGusPort, kGusPort + 0x107);
}

TEST_F(GusTest, CardMemoryImageAfterTheUpload) {
  TinyModule module;
  module.sample(1, {0x80, 0x81, 0xFF, 0x00, 0x7F}, 64)
      .sample(3, {0x10, 0x20, 0x30, 0x40}, 64, 1)
      .sample(5, {0x01, 0x02, 0x03}, 64, 2);
  module.cell(0, 0, 0, {13, 1, 0, 0})
      .cell(0, 0, 1, {13, 3, 0, 0})
      .cell(0, 0, 2, {13, 5, 0, 0})
      .cell(0, 0, 3, {13, 2, 0, 0})
      .cell(0, 1, 0, {13, 31, 0, 0});
  write_module(module.image());
  boot();
  ASSERT_EQ(start(), std::nullopt);
  // Playing order, each byte XOR 80h; entries 2 and 4 take one byte each.
  const std::vector<std::pair<uint32_t, uint8_t>> image = {
      {0, 0x00}, {1, 0x01}, {2, 0x7F}, {3, 0x80},  {4, 0xFF},  {6, 0x90},
      {7, 0xA0}, {8, 0xB0}, {9, 0xC0}, {11, 0x81}, {12, 0x82}, {13, 0x83}};
  for (const auto& [card_address, value] : image)
    EXPECT_EQ(card_->dram(card_address), value) << card_address;
  struct Voice {
    int voice;
    uint32_t start;
    uint32_t end;
    uint8_t control;
    uint32_t loop;
  };
  // Loop address: start + (last index - loop restart) - 1; a loop restart
  // equal to the last index puts it one byte before the sample.
  for (const Voice& v : {Voice{0, 0, 4, 0x00, 0}, Voice{1, 6, 9, 0x08, 7},
                         Voice{2, 11, 13, 0x08, 10}, Voice{3, 5, 5, 0x00, 0}}) {
    EXPECT_EQ(address(v.voice, 0x8A), v.start) << v.voice;
    EXPECT_EQ(address(v.voice, 0x84), v.end) << v.voice;
    EXPECT_EQ(register8(v.voice, 0x80), v.control) << v.voice;
    if (v.control == 0x08) {
      EXPECT_EQ(address(v.voice, 0x82), v.loop) << v.voice;
    }
  }
  // Entries 6 to 31 follow at 14 to 39.
  run_to_tick(3);
  EXPECT_EQ(address(0, 0x8A), 39u);
  EXPECT_EQ(card_->dram(40), 0x00) << "nothing past the last entry";
}

TEST_F(GusTest, TheShippedSongFillsCardMemoryBackToBack) {
  const std::span<const uint8_t> song = song_module_image();
  if (std::all_of(song.begin(), song.end(), [](uint8_t b) { return b == 0; })) {
    GTEST_SKIP() << "the committed song is still the silent placeholder";
  }
  write_module(song);
  boot(std::nullopt);
  PortRecorder recorder;
  machine_->attach_ports(kGusPort, kGusPort + 0x107, &recorder);
  ASSERT_EQ(start(), std::nullopt);
  // Every card address from 0 is written once, in order, up to 33,671.
  uint32_t next_address = 0;
  uint32_t address_low = 0;
  for (const PortOp& op : recorder.ops) {
    if (op.kind == 'w' && op.offset == 0x104) address_low = op.value;
    if (op.kind == 'b' && op.offset == 0x107) {
      ASSERT_EQ(address_low, next_address & 0xFFFF);
      ++next_address;
    }
  }
  EXPECT_EQ(next_address, 33'672u);
  machine_->detach_ports(kGusPort, kGusPort + 0x107);
}

TEST_F(GusTest, TicksAt49Point9992HzWithoutACardAndSilence) {
  for (const std::optional<uint16_t> card_port :
       {std::optional<uint16_t>(), std::optional<uint16_t>(0x250)}) {
    TinyModule module;
    module.sample(1, std::vector<uint8_t>(64, 0xC0), 64, 31).cell(0, 0, 0, {13, 1, 0, 0});
    write_module(module.image());
    host_.audio.clear();
    boot(card_port);
    uint32_t counted = 0;
    const auto count = [](void* data) { ++*static_cast<uint32_t*>(data); };
    player_->hook.hook_routine = pc::Routine{count, &counted};
    player_->hook.hook_enable = 1;
    const uint32_t bios_ticks = machine_->bios().clock_ticks();
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(counted, 1u) << "row 0's tick runs inside gus_start";
    EXPECT_EQ(machine_->pit().divisor(), 23864u);
    machine_->advance_to(start_time_ + 100 * pc::kPicosPerSecond);
    // 1,193,182 / 23,864 = 49.9992 ticks a second, plus the one at start.
    EXPECT_EQ(counted,
              1 + pc::picos_to_periods(100 * pc::kPicosPerSecond, 23864, pc::Pit::kInputHz));
    EXPECT_NEAR((counted - 1) / 100.0, 49.9992, 0.01);
    EXPECT_EQ(machine_->bios().clock_ticks(), bios_ticks) << "the old handler is never called";
    EXPECT_TRUE(
        std::all_of(host_.audio.begin(), host_.audio.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(GusTest, TheHookRunsBeforeTheTicksSequencerStep) {
  TinyModule module;
  module.sample(1, std::vector<uint8_t>(64, 0xC0), 64, 31).cell(0, 0, 0, {13, 1, 0, 0});
  write_module(module.image());
  boot();
  struct Seen {
    GusTest* test;
    std::vector<uint8_t> voice0_control;
  } seen{this, {}};
  player_->hook.hook_routine =
      pc::Routine{[](void* data) {
                    auto* s = static_cast<Seen*>(data);
                    s->voice0_control.push_back(s->test->register8(0, 0x80));
                  },
                  &seen};
  player_->hook.hook_enable = 1;
  ASSERT_EQ(start(), std::nullopt);
  run_to_tick(1);
  // At the first call row 0 has not played: voice 0 is still stopped.
  EXPECT_EQ(seen.voice0_control, (std::vector<uint8_t>{0x03, 0x08}));
}

TEST_F(GusTest, AfterStopTheTimerRunsAtTheBiosRate) {
  TinyModule module;
  module.sample(1, std::vector<uint8_t>(64, 0xC0), 64, 31).cell(0, 0, 0, {13, 1, 0, 0});
  write_module(module.image());
  boot();
  const pc::Routine bios_timer = machine_->vector(0x08);
  const uint16_t free_before = machine_->dos().largest_free_block();
  ASSERT_EQ(start(), std::nullopt);
  EXPECT_NE(machine_->vector(0x08), bios_timer);
  EXPECT_EQ(machine_->dos().largest_free_block(), free_before - (4096 + 1) - (64 + 1));
  run_to_tick(50);
  uint32_t counted = 0;
  player_->hook.hook_routine =
      pc::Routine{[](void* data) { ++*static_cast<uint32_t*>(data); }, &counted};
  player_->hook.hook_enable = 1;

  player_->gus_stop();
  EXPECT_EQ(machine_->vector(0x08), bios_timer);
  EXPECT_EQ(machine_->pit().divisor(), 0xFFFFu);
  // The pattern memory is free again; the staging buffer stays.
  EXPECT_EQ(machine_->dos().largest_free_block(), free_before - (4096 + 1));
  for (int v = 0; v < 20; ++v) {
    EXPECT_EQ(register8(v, 0x80) & 0x03, 0x03) << v;
    EXPECT_EQ(register8(v, 0x8D) & 0x03, 0x03) << v;
  }
  const uint32_t bios_ticks = machine_->bios().clock_ticks();
  const pc::Picos stopped = machine_->now();
  machine_->advance_to(stopped + 10 * pc::kPicosPerSecond);
  // 1,193,182 / 65,535 = 18.2 ticks a second on the BIOS clock.
  EXPECT_EQ(machine_->bios().clock_ticks() - bios_ticks,
            pc::picos_to_periods(10 * pc::kPicosPerSecond, 0xFFFF, pc::Pit::kInputHz));
  EXPECT_EQ(counted, 0u);
}

TEST_F(GusTest, FailureExitsEndWithCode1) {
  struct Case {
    const char* name;
    bool module_present;
    std::optional<uint16_t> free_paragraphs;
    const char* console;
  };
  const Case cases[] = {
      {"no memory for the staging buffer", true, 4095, "Ei muistia!"},
      {"no module file", false, std::nullopt, ""},
      {"no memory for the patterns", true, 4096 + 1 + 63, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(directory_ / "distort.tbm");
    if (c.module_present) write_module(TinyModule().image());
    host_.console.clear();
    boot(kGusPort, c.free_paragraphs);
    const pc::Routine bios_timer = machine_->vector(0x08);
    EXPECT_EQ(start(), 1) << c.name;
    EXPECT_EQ(host_.console, c.console) << c.name;
    // The stop on the way out undid nothing that the start had not done.
    EXPECT_EQ(machine_->vector(0x08), bios_timer) << c.name;
    EXPECT_EQ(machine_->pit().divisor(), 65536u) << c.name;
  }
}

TEST_F(GusTest, MalformedModulesStayInsideEveryBuffer) {
  // Random headers, sample tables, patterns and lengths: each module starts,
  // plays 100 ticks and stops, or ends through the failure exit when its
  // pattern memory does not fit the arena.
  std::mt19937 random(4242);
  const auto below = [&](uint32_t limit) { return static_cast<uint32_t>(random() % limit); };
  for (int iteration = 0; iteration < 60; ++iteration) {
    const int patterns = 1 + static_cast<int>(below(4));
    TinyModule module(patterns, static_cast<int>(below(256)));
    std::vector<uint8_t>& bytes = module.bytes();
    bytes[song_module::kHighestPatternOffset] =
        static_cast<uint8_t>(below(8) == 0 ? below(256) : below(8));
    for (int i = 0; i < song_module::kOrderEntries; ++i)
      module.order(i, static_cast<uint8_t>(below(12)));
    for (size_t i = song_module::kPatternsOffset; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(i % 4 == 2 ? below(16) : below(256));
    }
    for (int entry = 1; entry <= song_module::kSampleEntries; ++entry) {
      const auto last_index = static_cast<uint16_t>(below(10) == 0 ? below(65536) : below(300));
      module.write_entry(entry, static_cast<uint16_t>(below(200)), last_index,
                         static_cast<uint8_t>(below(256)), static_cast<uint16_t>(below(65536)),
                         static_cast<uint16_t>(below(2)));
    }
    bytes.resize(below(static_cast<uint32_t>(bytes.size()) + 1));
    write_module(bytes);
    boot();
    const std::optional<int> exit_code = start();
    if (exit_code) {
      EXPECT_EQ(*exit_code, 1) << iteration;
      continue;
    }
    run_to_tick(100);
    player_->gus_stop();
  }
}

}  // namespace
}  // namespace intro::testing

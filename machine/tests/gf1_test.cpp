// The emulated GF1 through its ports: register protocol, card memory, output
// rate by active voices, pitch, loops, play-once, volume curve, ramps, pan,
// reset and clamping.
#include "machine/gf1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

constexpr uint16_t kBase = 0x240;

struct Frame {
  int16_t left = 0;
  int16_t right = 0;
};

class Gf1Test : public ::testing::Test {
 protected:
  Gf1Test() : machine_(host_), card_(std::make_unique<Gf1>(machine_, kBase)) {}

  void select_voice(int voice) { machine_.out8(kBase + 0x102, static_cast<uint8_t>(voice)); }
  void write16(uint8_t reg, uint16_t value) {
    machine_.out8(kBase + 0x103, reg);
    machine_.out16(kBase + 0x104, value);
  }
  void write8(uint8_t reg, uint8_t value) {
    machine_.out8(kBase + 0x103, reg);
    machine_.out8(kBase + 0x105, value);
  }
  uint16_t read16(uint8_t reg) {
    machine_.out8(kBase + 0x103, reg);
    return machine_.in16(kBase + 0x104);
  }
  uint8_t read8(uint8_t reg) {
    machine_.out8(kBase + 0x103, reg);
    return machine_.in8(kBase + 0x105);
  }
  void poke(uint32_t address, uint8_t value) {
    write16(0x43, static_cast<uint16_t>(address));
    write8(0x44, static_cast<uint8_t>(address >> 16));
    machine_.out8(kBase + 0x107, value);
  }
  uint8_t peek(uint32_t address) {
    write16(0x43, static_cast<uint16_t>(address));
    write8(0x44, static_cast<uint8_t>(address >> 16));
    return machine_.in8(kBase + 0x107);
  }
  // Sets an address register pair (high register, then low) to a card address.
  void set_address(uint8_t high_register, uint32_t address, uint16_t fraction = 0) {
    write16(high_register, static_cast<uint16_t>(address >> 7));
    write16(static_cast<uint8_t>(high_register + 1),
            static_cast<uint16_t>((address << 9) | fraction));
  }
  uint32_t position(int voice) {
    select_voice(voice);
    const uint32_t high = read16(0x8A) & 0x1FFFu;
    return (high << 16 | read16(0x8B)) >> 9;
  }

  // Runs the card with `voices` active voices, DAC and line out on; output
  // frames count from this moment.
  void power_up(int voices) {
    write8(0x4C, 0x00);
    write8(0x4C, 0x01);
    write8(0x0E, static_cast<uint8_t>(0xC0 | (voices - 1)));
    for (int v = 0; v < 32; ++v) {
      select_voice(v);
      write8(0x00, 0x03);
      write8(0x0D, 0x03);
    }
    write8(0x4C, 0x07);
    machine_.out8(kBase, 0x01);
    epoch_ = machine_.now();
    host_.audio.clear();
  }
  // A voice playing from `start` to `end` (looped or once) at `frequency`,
  // at full volume without a ramp, panned full left so that the left output
  // is the sample value x 256.
  void play(int voice, uint32_t start, uint32_t end, uint16_t frequency, bool loop,
            uint32_t loop_start = 0) {
    select_voice(voice);
    write8(0x00, 0x02);
    write16(0x01, frequency);
    write8(0x0C, 0x00);
    write16(0x09, 0xFFF0);
    write8(0x0D, 0x03);
    set_address(0x0A, start);
    set_address(0x04, end);
    set_address(0x02, loop_start);
    write8(0x00, loop ? 0x08 : 0x00);
  }
  // Advances to `count` output frames after power_up and returns every frame
  // produced since power_up.
  std::vector<Frame> frames_until(int64_t count) {
    // One picosecond past the truncated moment of the last frame.
    machine_.advance_to(epoch_ +
                        periods_to_picos(count, card_->active_voices(), Gf1::kVoiceClockHz) + 1);
    std::vector<Frame> frames(host_.audio.size() / 4);
    for (size_t i = 0; i < frames.size(); ++i) {
      const uint8_t* bytes = &host_.audio[4 * i];
      frames[i] = {static_cast<int16_t>(bytes[0] | bytes[1] << 8),
                   static_cast<int16_t>(bytes[2] | bytes[3] << 8)};
    }
    return frames;
  }

  testing::ScriptedHost host_;
  Machine machine_;
  std::unique_ptr<Gf1> card_;
  Picos epoch_ = 0;
};

TEST_F(Gf1Test, PortsOnlyAtTheBaseAndGoneWithTheCard) {
  select_voice(5);
  EXPECT_EQ(machine_.in8(kBase + 0x102), 5);
  EXPECT_EQ(machine_.in8(0x250 + 0x102), 0xFF);  // no card at 250h
  machine_.out8(0x250 + 0x102, 9);
  EXPECT_EQ(machine_.in8(kBase + 0x102), 5);
  card_.reset();
  EXPECT_EQ(machine_.in8(kBase + 0x102), 0xFF);
  EXPECT_EQ(machine_.in8(kBase + 0x105), 0xFF);
  EXPECT_EQ(machine_.in8(kBase + 0x006), 0xFF);
}

TEST_F(Gf1Test, RegisterDataPortsWordAndBytes) {
  select_voice(3);
  write16(0x01, 0x1234);  // a word at P+104h sets the whole register
  EXPECT_EQ(read16(0x81), 0x1234);
  machine_.out8(kBase + 0x103, 0x01);  // low byte latched at P+104h, committed at P+105h
  machine_.out8(kBase + 0x104, 0xCD);
  machine_.out8(kBase + 0x105, 0xAB);
  EXPECT_EQ(read16(0x81), 0xABCD);
  write8(0x0C, 0x0B);  // an 8-bit register reads back at P+105h
  EXPECT_EQ(read8(0x8C), 0x0B);
  write16(0x0C, 0x0300);  // a word write gives an 8-bit register its high byte
  EXPECT_EQ(read8(0x8C), 0x03);
  select_voice(4);
  EXPECT_EQ(read16(0x81), 0);  // per voice
  select_voice(35);            // voice select takes 5 bits
  EXPECT_EQ(machine_.in8(kBase + 0x102), 3);
  EXPECT_EQ(read16(0x81), 0xABCD);
}

TEST_F(Gf1Test, CardMemoryThroughTheAddressRegisters) {
  poke(0x00000, 0x11);
  poke(0x1FFFF, 0x22);
  poke(0xFFFFF, 0x33);  // the last byte of 1 MB
  poke(0x12345, 0x44);
  EXPECT_EQ(peek(0x00000), 0x11);
  EXPECT_EQ(peek(0x1FFFF), 0x22);
  EXPECT_EQ(peek(0xFFFFF), 0x33);
  EXPECT_EQ(peek(0x12345), 0x44);
  EXPECT_EQ(card_->dram(0x12345), 0x44);
  EXPECT_EQ(card_->dram(0x02345), 0x00);
  // No auto-increment: a second byte goes to the same address.
  machine_.out8(kBase + 0x107, 0x55);
  EXPECT_EQ(peek(0x12345), 0x55);
  EXPECT_EQ(peek(0x12346), 0x00);
}

TEST_F(Gf1Test, OutputRateFollowsTheActiveVoices) {
  struct Case {
    uint8_t register_value;
    int voices;
    int rate_hz;
  };
  const Case cases[] = {
      {0xD3, 20, 30870}, {0xCD, 14, 44100}, {0xC0, 14, 44100},  // below 14 counts as 14
      {0xDF, 32, 19293}, {0xD7, 24, 25725},
  };
  for (const Case& c : cases) {
    testing::ScriptedHost host;
    Machine machine(host);
    Gf1 card(machine, kBase);
    const auto write8 = [&](uint8_t reg, uint8_t value) {
      machine.out8(kBase + 0x103, reg);
      machine.out8(kBase + 0x105, value);
    };
    write8(0x4C, 0x01);
    write8(0x0E, c.register_value);
    EXPECT_EQ(host.format, AudioFormat{}) << "no output before the DAC runs";
    write8(0x4C, 0x07);
    EXPECT_EQ(card.active_voices(), c.voices);
    EXPECT_EQ(host.format, (AudioFormat{c.rate_hz, 2, 16}));
    machine.advance_to(machine.now() + kPicosPerSecond);
    const double frames = static_cast<double>(host.audio.size()) / 4;
    EXPECT_NEAR(frames, 617400.0 / c.voices, 1.0) << c.voices;
  }
}

TEST_F(Gf1Test, ChangingTheVoiceCountChangesTheRateOfTheRunningStream) {
  power_up(14);
  frames_until(441);
  EXPECT_EQ(host_.audio.size(), 441u * 4);
  write8(0x0E, 0xDF);
  EXPECT_EQ(host_.format, (AudioFormat{19293, 2, 16}));
  const size_t before = host_.audio.size();
  machine_.advance_to(machine_.now() + kPicosPerSecond / 10);
  EXPECT_NEAR(static_cast<double>(host_.audio.size() - before) / 4, 1929.4, 1.0);
}

TEST_F(Gf1Test, LoopGoesOnAtTheLoopStartCarryingTheOvershoot) {
  power_up(14);
  for (uint32_t i = 0; i < 64; ++i) poke(i, static_cast<uint8_t>(i));
  // Three samples a step, from 0; the end at 20 sends it back to 10.
  play(0, 0, 20, 3 * 1024, true, 10);
  const std::vector<Frame> frames = frames_until(12);
  const int expected[] = {0, 3, 6, 9, 12, 15, 18, 11, 14, 17, 10, 13};
  ASSERT_EQ(frames.size(), std::size(expected));
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].left, expected[i] * 256) << i;
    EXPECT_EQ(frames[i].right, 0) << i;  // panned full left
  }
  select_voice(0);
  EXPECT_EQ(read8(0x80) & 0x03, 0);  // still running
}

TEST_F(Gf1Test, PlayOnceStopsAtTheEndAndFallsSilent) {
  power_up(14);
  for (uint32_t i = 0; i < 16; ++i) poke(100 + i, static_cast<uint8_t>(0x10 + i));
  play(0, 100, 108, 2 * 1024, false);
  const std::vector<Frame> frames = frames_until(10);
  const int expected[] = {0x10, 0x12, 0x14, 0x16, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(frames.size(), std::size(expected));
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].left, expected[i] * 256) << i;
  select_voice(0);
  EXPECT_EQ(read8(0x80) & 0x01, 0x01);  // stopped by the card
  EXPECT_EQ(position(0), 108u);         // held at the end
}

TEST_F(Gf1Test, FractionalStepsInterpolateBetweenNeighbouringBytes) {
  // Each frame is the byte at the position plus the position's fraction
  // (1/512ths) of the way to the next byte, on the 16-bit scale; the loop
  // carries its overshoot. Steps of a fraction, of one byte and of several,
  // heard on each side, with runs of every length between two loop ends.
  power_up(14);
  const std::vector<int8_t> bytes = {
      0, 90, -128, 127, -1, 40,  -77, 13, 100, -100, 5,   -5,  64,   -64, 33,  -33, 120, -120, 0,
      1, -2, 3,    -4,  70, -70, 11,  22, -44, 88,   -99, 127, -128, 50,  -50, 7,   -7,  60,   0};
  for (uint32_t i = 0; i < bytes.size(); ++i) poke(i, static_cast<uint8_t>(bytes[i]));
  constexpr int32_t kLoopEnd = 37 * 512;
  struct Case {
    uint16_t frequency;
    uint8_t pan;  // 0: all left, 15: all right
  };
  for (const Case c : {Case{384, 0}, Case{1000, 15}, Case{2830, 0}, Case{7777, 15}, Case{98, 0}}) {
    play(0, 0, 37, c.frequency, true, 0);
    write8(0x0C, c.pan);
    host_.audio.clear();
    epoch_ = machine_.now();
    const std::vector<Frame> frames = frames_until(203);
    ASSERT_EQ(frames.size(), 203u);
    int32_t position = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const int32_t here = bytes[position >> 9];
      const int32_t next = bytes[(position >> 9) + 1];
      const int32_t expected = here * 256 + ((next - here) * (position & 511) >> 1);
      const Frame& frame = frames[i];
      ASSERT_EQ(c.pan == 0 ? frame.left : frame.right, expected) << c.frequency << " frame " << i;
      ASSERT_EQ(c.pan == 0 ? frame.right : frame.left, 0) << c.frequency << " frame " << i;
      position += c.frequency >> 1;
      if (position >= kLoopEnd) position -= kLoopEnd;
    }
  }
}

TEST_F(Gf1Test, InterpolationAtTheTopOfTheMemoryReachesTheFirstByte) {
  // The last byte's neighbour is byte 0: card addresses wrap at 1 MB.
  power_up(14);
  constexpr uint32_t kLast = Gf1::kDramBytes - 1;
  constexpr uint32_t kFirst = kLast - 15;
  // kFirst to kLast, then byte 0.
  const std::vector<int8_t> bytes = {12, -34, 56, -78, 90,  -128, 127, 1,  -1,
                                     77, -77, 33, 44,  -55, 66,   100, -90};
  for (uint32_t i = 0; i + 1 < bytes.size(); ++i) poke(kFirst + i, static_cast<uint8_t>(bytes[i]));
  poke(0, static_cast<uint8_t>(bytes.back()));
  constexpr int32_t kStart = int32_t{kFirst} << 9;
  constexpr int32_t kEnd = int32_t{kLast} << 9 | 511;  // the last byte's final fraction
  for (const uint16_t frequency : {uint16_t{200}, uint16_t{600}, uint16_t{1500}}) {
    play(0, kFirst, kLast, frequency, true, kFirst);
    select_voice(0);
    write16(0x05, static_cast<uint16_t>(kLast << 9 | 511));
    host_.audio.clear();
    epoch_ = machine_.now();
    const std::vector<Frame> frames = frames_until(150);
    ASSERT_EQ(frames.size(), 150u);
    int32_t position = kStart;
    for (size_t i = 0; i < frames.size(); ++i) {
      const uint32_t index = (static_cast<uint32_t>(position) >> 9) - kFirst;
      const int32_t here = bytes[index];
      const int32_t next = bytes[index + 1];
      ASSERT_EQ(frames[i].left, here * 256 + ((next - here) * (position & 511) >> 1))
          << frequency << " frame " << i;
      position += frequency >> 1;
      if (position >= kEnd) position = kStart + (position - kEnd);
    }
  }
}

TEST_F(Gf1Test, PitchIsTheFrequencyControlIn1024thsOfASamplePerOutputSample) {
  // A 32-byte square wave, looped: FC = 1024 gives a period of 32 output
  // samples, FC = 1536 a period of 21.33, FC = 256 one of 128.
  power_up(20);
  for (uint32_t i = 0; i < 33; ++i) poke(i, i % 32 < 16 ? 0x40 : 0xC0);
  struct Case {
    uint16_t frequency;
    double period_frames;
  };
  for (const Case& c : {Case{1024, 32.0}, Case{1536, 32.0 / 1.5}, Case{256, 128.0}}) {
    play(0, 0, 32, c.frequency, true, 0);
    host_.audio.clear();
    epoch_ = machine_.now();
    const std::vector<Frame> frames = frames_until(30870);
    // Rising zero crossings: their mean distance is the period.
    std::vector<size_t> rises;
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i - 1].left < 0 && frames[i].left >= 0) rises.push_back(i);
    }
    ASSERT_GE(rises.size(), 10u);
    const double period =
        static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
    EXPECT_NEAR(period, c.period_frames, 0.01) << c.frequency;
  }
}

TEST_F(Gf1Test, VolumeIsLogarithmicWithSilenceAtZero) {
  power_up(14);
  for (uint32_t i = 0; i < 4; ++i) poke(i, 0x7F);
  play(0, 0, 2, 0, true, 0);  // frequency 0: holds the first sample
  select_voice(0);
  const auto level = [&](uint16_t volume) {
    write16(0x09, volume);
    host_.audio.clear();
    epoch_ = machine_.now();
    return static_cast<double>(frames_until(4).back().left);
  };
  const double full = level(0xFFF0);
  EXPECT_EQ(full, 127 * 256);
  EXPECT_NEAR(level(0xEFF0) / full, 0.5, 0.01);  // 256 steps: about 6 dB
  EXPECT_NEAR(level(0xDFF0) / full, 0.25, 0.01);
  EXPECT_NEAR(level(0xDF80) / full, std::pow(1.002709201, -(4095 - 0xDF8)), 0.001);
  EXPECT_EQ(level(0x0000), 0);
}

TEST_F(Gf1Test, RampRunsAtTheCardsPaceAndStopsAtItsEnd) {
  power_up(14);
  poke(0, 0x7F);
  play(0, 0, 2, 0, true, 0);
  select_voice(0);
  write16(0x09, 0x0000);
  write8(0x07, 0x4E);
  write8(0x08, 0xDF);
  write8(0x06, 0x1F);  // 31 steps every output period
  write8(0x0D, 0x00);  // upward
  frames_until(10);
  EXPECT_EQ(read16(0x89) >> 4, 310);
  EXPECT_EQ(read8(0x8D) & 0x01, 0);
  frames_until(116);  // 116 x 31 passes DF0h
  EXPECT_EQ(read16(0x89) >> 4, 0xDF0);
  EXPECT_EQ(read8(0x8D) & 0x01, 0x01);
  // Rate range 1: one step every 8 output periods, here downward to 40h << 4.
  write8(0x07, 0x04);
  write8(0x06, 0x40 | 0x20);
  write8(0x0D, 0x40);
  epoch_ = machine_.now();
  frames_until(80);
  EXPECT_EQ(read16(0x89) >> 4, 0xDF0 - 10 * 0x20);
  frames_until(8 * 200);
  EXPECT_EQ(read16(0x89) >> 4, 0x040);
  EXPECT_EQ(read8(0x8D) & 0x01, 0x01);
}

TEST_F(Gf1Test, PanIsConstantPower) {
  power_up(14);
  poke(0, 0x7F);
  play(0, 0, 2, 0, true, 0);
  select_voice(0);
  const auto pan = [&](uint8_t position) {
    write8(0x0C, position);
    host_.audio.clear();
    epoch_ = machine_.now();
    return frames_until(2).back();
  };
  const Frame left = pan(0);
  EXPECT_EQ(left.right, 0);
  const Frame right = pan(15);
  EXPECT_EQ(right.left, 0);
  EXPECT_EQ(right.right, left.left);
  const Frame centre = pan(7);
  EXPECT_EQ(centre.left, centre.right);
  EXPECT_NEAR(centre.left / static_cast<double>(left.left), std::sqrt(0.5), 0.001);
}

TEST_F(Gf1Test, OnlyActiveVoicesSoundAndTheMixClampsTo16Bits) {
  power_up(14);
  for (uint32_t i = 0; i < 4; ++i) poke(i, 0x7F);
  play(14, 0, 2, 0, true, 0);  // beyond the 14 active voices
  EXPECT_EQ(frames_until(4).back().left, 0);
  for (int v = 0; v < 3; ++v) play(v, 0, 2, 0, true, 0);
  host_.audio.clear();
  epoch_ = machine_.now();
  EXPECT_EQ(frames_until(4).back().left, 32767);  // 3 x 32512, clamped
  for (uint32_t i = 0; i < 4; ++i) poke(i, 0x80);
  host_.audio.clear();
  epoch_ = machine_.now();
  EXPECT_EQ(frames_until(4).back().left, -32768);
}

TEST_F(Gf1Test, ResetStopsEveryVoiceAndSilencesTheOutput) {
  power_up(14);
  poke(0, 0x7F);
  play(0, 0, 2, 0, true, 0);
  EXPECT_NE(frames_until(2).back().left, 0);
  write8(0x4C, 0x00);
  select_voice(0);
  EXPECT_EQ(read8(0x80) & 0x01, 0x01);
  EXPECT_EQ(read8(0x4C), 0x00);
  host_.audio.clear();
  epoch_ = machine_.now();
  const std::vector<Frame> frames = frames_until(100);
  EXPECT_EQ(frames.size(), 100u);  // the stream runs on, silent
  for (const Frame& frame : frames) EXPECT_EQ(frame.left, 0);
}

TEST_F(Gf1Test, LineOutOffKeepsTheVoicesRunningUnheard) {
  power_up(14);
  for (uint32_t i = 0; i < 64; ++i) poke(i, static_cast<uint8_t>(i));
  play(0, 0, 60, 1024, false);
  machine_.out8(kBase, 0x03);
  for (const Frame& frame : frames_until(10)) EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(position(0), 10u);
}

}  // namespace
}  // namespace pc

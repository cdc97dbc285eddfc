// The emulated Sound Blaster: DSP reset and commands, single-cycle DMA output
// taken from memory as each sample plays, the end-of-block interrupt, the
// stall at a short DMA count, and the mixer's volumes.
#include "machine/sound_blaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/pc_constants.h"
#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

constexpr uint16_t kBase = 0x220;
constexpr int kIrq = 5;
constexpr int kDmaChannel = 1;
constexpr uint32_t kBuffer = 0x23400;    // page 2, offset 3400h
constexpr uint8_t kTimeConstant = 0xBE;  // 66 us a sample
// The time constant counts up to 256: 256 - 190 = 66 microseconds a byte, about 15,152 Hz.
constexpr Picos kSamplePeriod = 66 * kPicosPerMicrosecond;

struct SoundBlasterTest : ::testing::Test {
  testing::ScriptedHost host;
  Machine machine{host};
  // Declared after the machine, the card is destroyed before it, which matters because it detaches
  // from the machine's ports as it goes. The pointer lets a test unplug it early.
  std::unique_ptr<SoundBlaster> card =
      std::make_unique<SoundBlaster>(machine, kBase, kIrq, kDmaChannel);
  std::vector<Picos> interrupts;

  SoundBlasterTest() {
    machine.set_vector(irq_vector(kIrq),
                       member_routine<&SoundBlasterTest::on_card_interrupt>(this));
    // Clears only bit 5 of the mask, so the other lines stay as the machine set them up.
    machine.out8(0x21, static_cast<uint8_t>(machine.pic().master_mask() & ~(1u << kIrq)));
  }
  // Reading port base + Eh acknowledges the interrupt at the card, and the write to port 20h ends
  // it at the controller. Without the second, IRQ 5 would stay in service and block the next one.
  void on_card_interrupt() {
    interrupts.push_back(machine.now());
    machine.in8(kBase + 0xE);
    machine.out8(0x20, 0x20);
  }
  void dsp(std::initializer_list<uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
      // Bit 7 is the DSP's busy flag and must be clear before each byte. A failed ASSERT leaves
      // only this helper, not the calling test.
      ASSERT_EQ(machine.in8(kBase + 0xC) & 0x80, 0);
      machine.out8(kBase + 0xC, byte);
    }
  }
  // Channel 1, memory to card, single cycle, `count` bytes from kBuffer.
  void program_dma(uint32_t count, uint32_t address = kBuffer) {
    // The channel is masked while its registers are half written; the last write of this method
    // opens it again.
    machine.out8(0x0A, 4 + kDmaChannel);
    // Resets the controller's byte flip-flop, so that the next address and count writes are taken
    // low byte first.
    machine.out8(0x0C, 0);
    machine.out8(0x0B, 0x48 + kDmaChannel);
    machine.out8(0x02, static_cast<uint8_t>(address));
    machine.out8(0x02, static_cast<uint8_t>(address >> 8));
    // The controller counts transfers less one: 100 bytes are programmed as 63h, 00h.
    machine.out8(0x03, static_cast<uint8_t>(count - 1));
    machine.out8(0x03, static_cast<uint8_t>((count - 1) >> 8));
    // The address register holds 16 bits, so the rest goes to the page register: 23400h gives
    // 3400h and page 2.
    machine.out8(0x83, static_cast<uint8_t>(address >> 16));
    machine.out8(0x0A, kDmaChannel);
  }
  // Since 7 is odd, the values repeat only after 256 bytes, so a skipped or doubled byte shows
  // within the blocks used here.
  void fill_buffer(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      *machine.memory().physical(kBuffer + i) = static_cast<uint8_t>(i * 7 + 1);
  }
  // Sets the rate and starts a block of `length` bytes; returns the moment.
  Picos start_block(uint32_t length) {
    // 40h sets the time constant and 14h starts single-cycle output. Its length is also sent less
    // one, low byte first, and the block starts with the last of these bytes, so the DMA channel
    // must be ready before.
    dsp({0x40, kTimeConstant, 0x14, static_cast<uint8_t>(length - 1),
         static_cast<uint8_t>((length - 1) >> 8)});
    return machine.now();
  }
  void reset_dsp() {
    machine.out8(kBase + 0x6, 1);
    machine.out8(kBase + 0x6, 0);
  }
};

TEST_F(SoundBlasterTest, ResetPutsAaInTheReadBufferAtOnce) {
  EXPECT_EQ(machine.in8(kBase + 0xE) & 0x80, 0) << "nothing to read before a reset";
  reset_dsp();
  EXPECT_EQ(machine.in8(kBase + 0xE) & 0x80, 0x80);
  EXPECT_EQ(machine.in8(kBase + 0xA), 0xAA);
  EXPECT_EQ(machine.in8(kBase + 0xE) & 0x80, 0);
  EXPECT_EQ(machine.in8(kBase + 0xC), 0x7F) << "never busy";
  // E1h asks for the version, which comes as two bytes, major number first.
  dsp({0xE1});
  EXPECT_EQ(machine.in8(kBase + 0xA), 2);
  EXPECT_EQ(machine.in8(kBase + 0xA), 1);
  EXPECT_EQ(machine.in8(0x210 + 0xA), 0xFF) << "no card at another base";
  // Destroying the card must leave open bus behind, not a handler that points to a dead object.
  card.reset();
  EXPECT_EQ(machine.in8(kBase + 0xA), 0xFF) << "the card detaches from its ports";
}

TEST_F(SoundBlasterTest, BlockPlaysOneByteEverySamplePeriodAndInterruptsOnTheLast) {
  constexpr uint32_t kLength = 100;
  fill_buffer(kLength);
  program_dma(kLength);
  dsp({0xD1});
  const Picos start = start_block(kLength);
  EXPECT_EQ(host.format, (AudioFormat{15152, 1, 8}));
  // Twice the length of the block, so that a second interrupt or further bytes would be seen.
  machine.advance_to(start + 200 * kSamplePeriod);
  ASSERT_EQ(interrupts.size(), 1u);
  // The last byte keeps its full period: the interrupt comes after 100 periods, not 99.
  EXPECT_EQ(interrupts[0], start + kLength * kSamplePeriod);
  EXPECT_EQ(card->blocks_completed(), 1u);
  ASSERT_EQ(host.audio.size(), 200u);
  for (uint32_t i = 0; i < kLength; ++i)
    EXPECT_EQ(host.audio[i], static_cast<uint8_t>(i * 7 + 1)) << i;
  // The transfer has ended: the DAC holds the last byte.
  for (uint32_t i = kLength; i < 200; ++i) EXPECT_EQ(host.audio[i], host.audio[kLength - 1]) << i;
}

TEST_F(SoundBlasterTest, EachByteIsTakenFromMemoryAtTheMomentItPlays) {
  constexpr uint32_t kLength = 64;
  fill_buffer(kLength);
  program_dma(kLength);
  dsp({0xD1});
  const Picos start = start_block(kLength);
  machine.advance_to(start + 10 * kSamplePeriod);
  // Bytes 0 to 9 have played; a writer that falls behind changes only the
  // bytes still to come.
  for (uint32_t i = 0; i < kLength; ++i) *machine.memory().physical(kBuffer + i) = 0x11;
  machine.advance_to(start + kLength * kSamplePeriod);
  ASSERT_EQ(host.audio.size(), kLength);
  // Sample 9 was taken before the overwrite and keeps its old value, 64; sample 10 is the first to
  // see the new one.
  EXPECT_EQ(host.audio[9], 9 * 7 + 1);
  EXPECT_EQ(host.audio[10], 0x11);
  EXPECT_EQ(host.audio[63], 0x11);
}

TEST_F(SoundBlasterTest, ShortDmaCountStallsAtTerminalCountWithoutInterrupt) {
  fill_buffer(50);
  program_dma(50);
  dsp({0xD1});
  // The DSP expects 100 bytes but the DMA channel delivers 50. Terminal count masks the channel,
  // and the DSP's own count, which raises the interrupt, never runs out.
  const Picos start = start_block(100);
  machine.advance_to(start + 1000 * kSamplePeriod);
  EXPECT_TRUE(interrupts.empty());
  EXPECT_TRUE(machine.dma().masked(kDmaChannel));
  EXPECT_TRUE(card->transfer_running()) << "the DSP waits for bytes that never come";
  // 49 * 7 + 1 = 344, which is 88 in a byte; the DAC holds it through to the last sample.
  EXPECT_EQ(host.audio[49], static_cast<uint8_t>(49 * 7 + 1));
  EXPECT_EQ(host.audio[999], static_cast<uint8_t>(49 * 7 + 1));
}

TEST_F(SoundBlasterTest, MaskedChannelPlaysNothingUntilUnmasked) {
  fill_buffer(20);
  program_dma(20);
  // program_dma leaves the channel open, so it is masked again before the block starts.
  machine.out8(0x0A, 4 + kDmaChannel);
  dsp({0xD1});
  const Picos start = start_block(20);
  machine.advance_to(start + 100 * kSamplePeriod);
  EXPECT_TRUE(interrupts.empty());
  // With no byte received yet, the DAC rests at 80h, the middle of the unsigned 8-bit range.
  EXPECT_EQ(host.audio[99], 0x80);
  machine.out8(0x0A, kDmaChannel);
  machine.advance_to(start + 200 * kSamplePeriod);
  ASSERT_EQ(interrupts.size(), 1u);
  // 100 periods of waiting plus 20 bytes played. The wait uses up no data: sample 100 is the
  // buffer's first byte.
  EXPECT_EQ(interrupts[0], start + 120 * kSamplePeriod);
  EXPECT_EQ(host.audio[100], 1);
}

TEST_F(SoundBlasterTest, HaltPausesTheTransferAndSpeakerOffSilencesIt) {
  fill_buffer(40);
  program_dma(40);
  dsp({0xD1});
  const Picos start = start_block(40);
  machine.advance_to(start + 10 * kSamplePeriod);
  dsp({0xD0});
  machine.advance_to(start + 30 * kSamplePeriod);
  EXPECT_TRUE(interrupts.empty());
  EXPECT_EQ(host.audio[29], 9 * 7 + 1) << "halted: the DAC holds";
  // D4h continues the halted transfer and D3h turns the speaker off.
  dsp({0xD4, 0xD3});
  machine.advance_to(start + 100 * kSamplePeriod);
  ASSERT_EQ(interrupts.size(), 1u) << "with the speaker off the DMA still runs";
  // 40 bytes plus the 20 periods spent halted.
  EXPECT_EQ(interrupts[0], start + 60 * kSamplePeriod);
  // Byte 10 is fetched here and would sound as 71; the speaker switch replaces it with the middle
  // level.
  EXPECT_EQ(host.audio[30], 0x80);
}

TEST_F(SoundBlasterTest, MixerVolumesScaleTheOutputAndResetToFull) {
  *machine.memory().physical(kBuffer) = 0xFF;
  *machine.memory().physical(kBuffer + 1) = 0x00;
  // The mixer has one index port and one data port, so the index must be written first.
  const auto mixer = [&](uint8_t index, uint8_t value) {
    machine.out8(kBase + 4, index);
    machine.out8(kBase + 5, value);
  };
  struct Case {
    uint8_t master;
    uint8_t voice;
    uint8_t high;
    uint8_t low;
  };
  // Level (left + right nibble) / 30 of each register scales around 80h.
  for (const Case c :
       {Case{0xFF, 0xFF, 0xFF, 0x00}, Case{0x77, 0xFF, 0x80 + 127 * 14 / 30, 0x80 - 128 * 14 / 30},
        Case{0xFF, 0x00, 0x80, 0x80}}) {
    // Drops the samples of the previous case, so that samples 0 and 1 belong to this one.
    host.audio.clear();
    mixer(0x22, c.master);
    mixer(0x04, c.voice);
    EXPECT_EQ(card->mixer_register(0x22), c.master);
    // The last block ended at terminal count, which masks the channel, so each case programs it
    // anew. For 77h the level is 14/30: 127 * 14 / 30 = 59 gives 187, and 128 * 14 / 30 = 59 gives
    // 69.
    program_dma(2);
    dsp({0xD1});
    const Picos start = start_block(2);
    machine.advance_to(start + 2 * kSamplePeriod);
    ASSERT_EQ(host.audio.size(), 2u);
    EXPECT_EQ(host.audio[0], c.high) << int{c.master} << " " << int{c.voice};
    EXPECT_EQ(host.audio[1], c.low) << int{c.master} << " " << int{c.voice};
  }
  // Writing register 0 resets the mixer. The last case left the voice volume at 00h, so its FFh
  // below comes from the reset.
  mixer(0x00, 0);
  EXPECT_EQ(card->mixer_register(0x22), 0xFF);
  EXPECT_EQ(card->mixer_register(0x04), 0xFF);
}

TEST(SoundBlasterRate, IsTheTimeConstantsRateRoundedToWholeHertz) {
  struct Case {
    uint8_t time_constant;
    int rate_hz;
  };
  // The rate is 1,000,000 / (256 - constant). 7Ch gives 1,000,000 / 132 = 7575.8, rounded up to
  // 7576; D4h gives 1,000,000 / 44 = 22727.3, rounded down.
  for (const Case c : {Case{0x7C, 7576}, Case{0xA8, 11364}, Case{0xBE, 15152}, Case{0xCB, 18868},
                       Case{0xD4, 22727}}) {
    EXPECT_EQ(SoundBlaster::rate_hz(c.time_constant), c.rate_hz) << int{c.time_constant};
  }
}

}  // namespace
}  // namespace pc

// The Sound Blaster player's mixer: the stored volume table, the step
// tables, and the mixing edge cases (silence, full scale, the exact end of
// an unlooped sample, a loop that carries its phase).
#include "intro/music/sb_mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "intro/music/sb_volume_table.h"

namespace intro {
namespace {

constexpr uint16_t kStepK = 78;  // the driver's rate setting

TEST(SbVolumeTable, EveryEntryIsTheScaledByteTruncatedTowardZero) {
  for (int volume = 0; volume <= 64; ++volume) {
    for (int byte = 0; byte < 256; ++byte) {
      const double exact = (byte - 128) * volume / 64.0;
      const int truncated = static_cast<int>(exact);  // toward zero
      ASSERT_EQ(sb_volume_row(static_cast<uint8_t>(volume))[byte], truncated + 128)
          << volume << " " << byte;
    }
  }
  EXPECT_EQ(sb_volume_row(0)[0], 0x80);
  EXPECT_EQ(sb_volume_row(64)[0x12], 0x12);
  EXPECT_EQ(sb_volume_row(32)[0x01], 0x41) << "-63.5 truncates to -63";
}

TEST(SbMixerSteps, NoteAndPeriodStepsAtTheDriversRate) {
  SbMixer mixer;
  mixer.build_step_tables(kStepK);
  EXPECT_EQ(mixer.note_step(1), 0x45);
  EXPECT_EQ(mixer.note_step(13), 78 * 768 / 428);
  EXPECT_EQ(mixer.note_step(36), 0x212);
  EXPECT_EQ(mixer.note_step(37), 0) << "a note above 36";
  EXPECT_EQ(mixer.period_step(99), 0);
  EXPECT_EQ(mixer.period_step(100), 78 * 768 / 100);
  EXPECT_EQ(mixer.period_step(880), 78 * 768 / 880);
  EXPECT_EQ(mixer.period_step(881), 0) << "beyond the table";
  EXPECT_EQ(mixer.period_step(65535), 0);
}

struct SbMixerTest : ::testing::Test {
  SbMixerTest() {
    mixer.build_step_tables(kStepK);
    buffer.fill(0x55);
    mixer.reset(buffer.data());
  }
  // A sample given in stored order (index 0 first).
  SbSample sample(const std::vector<uint8_t>& stored, int loop_restart = -1) {
    samples.push_back(stored);
    const std::vector<uint8_t>& kept = samples.back();
    return SbSample{kept.data(), static_cast<uint32_t>(kept.size()),
                    static_cast<uint16_t>(kept.size() - 1), loop_restart >= 0,
                    static_cast<uint16_t>(loop_restart < 0 ? kept.size() - 1 : loop_restart)};
  }
  // Runs the mixer until it has written `count` bytes from position 200.
  std::vector<uint8_t> mix(int count) {
    const int start = mixer.write_position();
    for (int done = 0; done < count; done += SbMixer::kSamplesPerRun) mixer.mix_run();
    return {buffer.begin() + start, buffer.begin() + start + count};
  }
  SbMixer mixer;
  std::array<uint8_t, SbMixer::kBufferBytes> buffer{};
  std::vector<std::vector<uint8_t>> samples;
};

TEST_F(SbMixerTest, ResetFillsTheBufferWithSilenceAndWritesFromPosition200) {
  EXPECT_EQ(mixer.write_position(), 200);
  for (const uint8_t byte : buffer) ASSERT_EQ(byte, 0x80);
  mixer.start_note(0, sample(std::vector<uint8_t>(64, 0xFF)), 13, 64);
  mix(8);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(buffer[i], 0x80) << i;
  EXPECT_NE(buffer[200], 0x80);
  EXPECT_EQ(mixer.write_position(), 208);
}

TEST_F(SbMixerTest, SilentChannelsGiveConstant80h) {
  // Channel 0 plays at volume 0; the others have no note.
  mixer.start_note(0, sample(std::vector<uint8_t>(5000, 0xF0)), 20, 0);
  for (const uint8_t byte : mix(824)) ASSERT_EQ(byte, 0x80);
}

TEST_F(SbMixerTest, FourFullScaleChannelsGiveTheExtremesWithoutOverflow) {
  for (const uint8_t level : {uint8_t{0xFF}, uint8_t{0x00}}) {
    mixer.reset(buffer.data());
    for (int channel = 0; channel < 4; ++channel) {
      mixer.start_note(channel, sample(std::vector<uint8_t>(4000, level), 0), 36, 64);
    }
    for (const uint8_t byte : mix(800)) ASSERT_EQ(byte, level);
  }
}

TEST_F(SbMixerTest, UnloopedSampleGoesSilentOnTheExactSampleItsIndexPassesZero) {
  // Step 1.0 (period 234 at K 78): the index falls by one each sample, from
  // last index 9 to 0 on sample 9, and passes 0 on sample 10.
  mixer.start_note(1, sample(std::vector<uint8_t>(10, 0xFF)), 13, 64);
  mixer.set_period(1, 234);
  ASSERT_EQ(mixer.period_step(234), 0x100);
  const std::vector<uint8_t> out = mix(16);
  const uint8_t with_sample = (0xFF + 3 * 0x80) / 4;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], with_sample) << i;
  for (int i = 9; i < 16; ++i) EXPECT_EQ(out[i], 0x80) << i << ": the mix keeps its level";
  EXPECT_FALSE(mixer.channel(1).active);
}

TEST_F(SbMixerTest, LoopGoesOnAtTheRestartIndexWithoutAGapAndCarriesThePhase) {
  // Stored bytes 80h + 10h x index; loop restart 5. Note 13 starts with phase
  // 8Bh (its step's fraction); step 1.5 (period 156) then alternates the
  // borrow: the indices read are 6 4 3 1 0, then -2 wraps to 5, 4 2 1, then
  // -1 wraps to 5.
  std::vector<uint8_t> stored;
  for (int i = 0; i < 8; ++i) stored.push_back(static_cast<uint8_t>(0x80 + 0x10 * i));
  mixer.start_note(2, sample(stored, 5), 13, 64);
  mixer.set_period(2, 156);
  ASSERT_EQ(mixer.period_step(156), 0x180);
  const std::vector<uint8_t> out = mix(16);
  const std::array<int, 10> indices = {6, 4, 3, 1, 0, 5, 4, 2, 1, 5};
  for (size_t i = 0; i < indices.size(); ++i) {
    EXPECT_EQ(out[i], (stored[indices[i]] + 3 * 0x80) / 4) << "sample " << i;
  }
  EXPECT_TRUE(mixer.channel(2).active);
}

TEST_F(SbMixerTest, ReadsOutsideTheReadableBytesAreSilence) {
  // Only the first 4 stored bytes lie inside the module block; the sample
  // claims 64.
  std::vector<uint8_t> stored(64, 0x10);
  samples.push_back(stored);
  mixer.start_note(0, SbSample{samples.back().data(), 4, 63, false, 63}, 13, 64);
  mixer.set_period(0, 234);
  const std::vector<uint8_t> out = mix(64);
  for (int i = 0; i < 59; ++i) EXPECT_EQ(out[i], 0x80) << i;
  for (int i = 59; i < 63; ++i) EXPECT_EQ(out[i], (0x10 + 3 * 0x80) / 4) << i;
}

TEST_F(SbMixerTest, SampleOffsetMovesTheIndexOnlyWhenNotBelowIt) {
  mixer.start_note(0, sample(std::vector<uint8_t>(2000, 0x90)), 13, 64);
  mixer.set_period(0, 234);
  mix(8);
  ASSERT_EQ(mixer.channel(0).index, 1999 - 8);
  mixer.sample_offset(0, 3);  // 300h is below the index: nothing
  EXPECT_EQ(mixer.channel(0).index, 1999 - 8);
  mixer.sample_offset(0, 8);  // 800h is not
  EXPECT_EQ(mixer.channel(0).index, 0x800);
}

}  // namespace
}  // namespace intro

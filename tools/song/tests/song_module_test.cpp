// Checks the committed song module, intro/data/song.tbm, against the figures
// the intro and both players rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The header and patterns take 448 + 9 * 1024 = 9664 bytes, which leaves 33712 for the samples and
// their padding.
constexpr size_t kModuleBytes = 43376;
constexpr int kSamples = 7;
constexpr int kPatterns = 9;
// The header before the patterns is 31 entries of 10 bytes, two single bytes at 0x136, 128 order
// bytes and 8 more bytes.
constexpr size_t kPatternsOffset = 0x1C0;
constexpr size_t kSampleDataOffset = kPatternsOffset + kPatterns * 1024;

// One decoded 10-byte sample entry. data_offset is already in bytes, last_index is the length
// minus one, and loop_restart counts from the start of the stored, reversed data.
struct Entry {
  size_t data_offset;
  int last_index;
  int volume;
  int reserved;
  int loop_restart;
  int loop_flag;
};

// Loads the module once for the suite. The tests share it and must not change it, or their results
// would depend on their order.
class ShippedSong : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* root = std::getenv("QVN_SOURCE_DIR");
    // A failed assertion here leaves module_ empty, and the size check in SetUp then stops the
    // tests before they index into it.
    ASSERT_NE(root, nullptr) << "QVN_SOURCE_DIR is not set";
    std::ifstream in(std::string(root) + "/intro/data/song.tbm", std::ios::binary);
    ASSERT_TRUE(in) << "cannot read intro/data/song.tbm";
    module_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The helpers below index without bounds checks, so the exact size is settled before a test body
  // runs.
  void SetUp() override { ASSERT_EQ(module_.size(), kModuleBytes); }

  // Low byte first: 0x97 followed by 0x0A gives 0x0A97 = 2711. The result is never negative, so
  // 0xFFFF reads as 65535.
  static int word(size_t offset) { return module_[offset] | module_[offset + 1] << 8; }

  // Sample numbers start at 1, so entry 1 lies at offset 0 and entry 7 at 60.
  static Entry entry(int sample_number) {
    const size_t at = static_cast<size_t>(sample_number - 1) * 10;
    return Entry{static_cast<size_t>(word(at)) * 16,
                 word(at + 2),
                 module_[at + 4],
                 module_[at + 5],
                 word(at + 6),
                 word(at + 8)};
  }

  // Sample data in playing order: the module stores it back to front.
  static std::vector<int> playing_order(int sample_number) {
    const Entry e = entry(sample_number);
    std::vector<int> bytes;
    for (int i = 0; i <= e.last_index; ++i)
      bytes.push_back(module_[e.data_offset + e.last_index - i]);
    return bytes;
  }

  // Points to four bytes: note, sample, command, parameter. Pattern 1, row 2, channel 3 lies at
  // 448 + 1024 + 32 + 12 = 1516.
  static const uint8_t* cell(int pattern, int row, int channel) {
    return &module_[kPatternsOffset + pattern * 1024 + row * 16 + channel * 4];
  }

  static std::vector<uint8_t> module_;
};

std::vector<uint8_t> ShippedSong::module_;

TEST_F(ShippedSong, HeaderHoldsTheSongLengthOrderAndUnreadBytes) {
  EXPECT_EQ(module_[0x136], 30);
  EXPECT_EQ(module_[0x137], kPatterns - 1);
  const std::vector<int> order = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 4, 4, 4,
                                  4, 5, 5, 6, 6, 6, 6, 8, 8, 8, 7, 4, 4, 4, 4};
  // Walks all 128 slots, so the ones after the 30 in use are held to 0 as well.
  for (size_t i = 0; i < 128; ++i) {
    EXPECT_EQ(module_[0x138 + i], i < order.size() ? order[i] : 0) << "order entry " << i;
  }
  const std::vector<uint8_t> unread(module_.begin() + 0x1B8, module_.begin() + 0x1C0);
  EXPECT_EQ(unread, (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
}

// Four bytes a channel: the first cell is note 0x14 = 20, G-2, on sample 1 with command F03, and
// the third sets volume 0x20 = 32.
TEST_F(ShippedSong, FirstRowSetsSpeedAndOpensOnFourChannels) {
  const std::vector<uint8_t> first_row(module_.begin() + kPatternsOffset,
                                       module_.begin() + kPatternsOffset + 16);
  EXPECT_EQ(first_row, (std::vector<uint8_t>{0x14, 0x01, 0x0F, 0x03, 0x16, 0x02, 0x00, 0x00,  //
                                             0x1E, 0x05, 0x0C, 0x20, 0x16, 0x06, 0x00, 0x00}));
}

// Works as an allow-list: a new kind of effect in the song fails here until the test is widened
// for it.
TEST_F(ShippedSong, CellsHoldOnlyNotesWithSamplesSetVolumeAndTheOpeningSpeed) {
  for (int pattern = 0; pattern < kPatterns; ++pattern) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        const uint8_t* c = cell(pattern, row, channel);
        const std::string where = "pattern " + std::to_string(pattern) + " row " +
                                  std::to_string(row) + " channel " + std::to_string(channel);
        EXPECT_LE(c[0], 36) << where;
        if (c[0] != 0) {
          EXPECT_GE(c[1], 1) << where;
          EXPECT_LE(c[1], kSamples) << where;
        } else {
          // The players differ on a sample number without a note.
          EXPECT_EQ(c[1], 0) << where;
        }
        // The very first cell must hold F03. The same command in another cell falls through to the
        // last branch and fails.
        const bool opening = pattern == 0 && row == 0 && channel == 0;
        if (opening) {
          EXPECT_EQ(c[2], 0x0F) << where;
          EXPECT_EQ(c[3], 0x03) << where;
        } else if (c[2] == 0x0C) {
          EXPECT_LE(c[3], 64) << where;
        } else {
          EXPECT_EQ(c[2], 0) << where;
          EXPECT_EQ(c[3], 0) << where;
        }
      }
    }
  }
}

TEST_F(ShippedSong, SamplesLieBackToBackOnSixteenByteBoundaries) {
  size_t expected_offset = kSampleDataOffset;
  int sample_bytes = 0;
  for (int n = 1; n <= kSamples; ++n) {
    const Entry e = entry(n);
    EXPECT_EQ(e.data_offset, expected_offset) << "sample " << n;
    const size_t length = static_cast<size_t>(e.last_index) + 1;
    EXPECT_LE(length, 32768u) << "sample " << n;
    EXPECT_LE(e.volume, 64) << "sample " << n;
    EXPECT_EQ(e.reserved, 0) << "sample " << n;
    sample_bytes += e.last_index + 1;
    const size_t end = e.data_offset + length;
    // Rounds up to the next multiple of 16: an end at 9670 gives 9680, while an end already on a
    // boundary stays put.
    expected_offset = (end + 15) / 16 * 16;
    // Must stop the test before the iterators below could run past the end of the module.
    ASSERT_LE(expected_offset, module_.size());
    EXPECT_TRUE(std::all_of(module_.begin() + end, module_.begin() + expected_offset,
                            [](uint8_t b) { return b == 0; }))
        << "gap after sample " << n;
  }
  EXPECT_EQ(expected_offset, module_.size()) << "the last sample ends the file";
  // Counts the sample bytes alone. The sample area is 33712 bytes, so 64 of them are padding.
  EXPECT_EQ(sample_bytes, 33648);
}

TEST_F(ShippedSong, EmptyEntriesPointPastTheEndOfTheFile) {
  int card_memory_bytes = 0;
  for (int n = 1; n <= 31; ++n) {
    const Entry e = entry(n);
    // Adds up all 31 entries before the used ones are skipped. Each of the 24 empty entries has
    // last index 0 and so counts as one byte: 33648 + 24 = 33672.
    card_memory_bytes += e.last_index + 1;
    if (n <= kSamples) continue;
    // 2711 * 16 = 43376, the size of the file.
    EXPECT_EQ(word((n - 1) * 10), 2711) << "entry " << n;
    EXPECT_EQ(e.last_index, 0) << "entry " << n;
    EXPECT_EQ(e.volume, 0) << "entry " << n;
    EXPECT_EQ(e.reserved, 0) << "entry " << n;
    EXPECT_EQ(e.loop_restart, 0xFFFF) << "entry " << n;
    EXPECT_EQ(e.loop_flag, 0) << "entry " << n;
  }
  EXPECT_EQ(card_memory_bytes, 33672);
}

TEST_F(ShippedSong, EverySampleStartsWithFourBytesOfSilence) {
  for (int n = 1; n <= kSamples; ++n) {
    const std::vector<int> bytes = playing_order(n);
    EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 4), std::vector<int>(4, 0x80))
        << "sample " << n;
  }
}

TEST_F(ShippedSong, LoopRestartFollowsTheLoopFlag) {
  int looped = 0;
  for (int n = 1; n <= kSamples; ++n) {
    const Entry e = entry(n);
    EXPECT_TRUE(e.loop_flag == 0 || e.loop_flag == 1) << "sample " << n;
    if (e.loop_flag == 0) {
      EXPECT_EQ(e.loop_restart, e.last_index) << "sample " << n;
    } else {
      ++looped;
      // The loop starts at last_index - loop_restart in playing order, so this puts it at position
      // 5 or later. The byte before it, which the next test also reads, then lies past the lead-in
      // too.
      EXPECT_LT(e.loop_restart, e.last_index - 4) << "sample " << n << " loops into its lead-in";
    }
  }
  // Without a looped sample the loop tests would pass having checked nothing.
  EXPECT_GT(looped, 0);
}

// In playing order a loop runs from position last - restart to the end; one
// player goes on at that position, the other a byte earlier. Either way the
// step across the seam must be an ordinary step of the waveform.
TEST_F(ShippedSong, LoopsJoinWithoutAJump) {
  for (int n = 1; n <= kSamples; ++n) {
    const Entry e = entry(n);
    if (e.loop_flag == 0) continue;
    const std::vector<int> bytes = playing_order(n);
    const int loop_start = e.last_index - e.loop_restart;
    int largest_step = 0;
    // The steps inside the loop give the yardstick, so a steep waveform may have a larger step at
    // its seam than a smooth one.
    for (int i = loop_start; i < e.last_index; ++i)
      largest_step = std::max(largest_step, std::abs(bytes[i + 1] - bytes[i]));
    EXPECT_LE(std::abs(bytes[loop_start] - bytes[e.last_index]), largest_step) << "sample " << n;
    EXPECT_LE(std::abs(bytes[loop_start - 1] - bytes[e.last_index]), largest_step)
        << "sample " << n;
    // The waveform is periodic across the whole loop, from a byte before it.
    EXPECT_EQ(bytes[loop_start - 1], bytes[e.last_index]) << "sample " << n;
  }
}

TEST_F(ShippedSong, OneShotSamplesFadeToSilence) {
  for (int n = 1; n <= kSamples; ++n) {
    if (entry(n).loop_flag != 0) continue;
    const std::vector<int> bytes = playing_order(n);
    // Checks the last 16 bytes played. The subtraction is unsigned, so a sample must have at least
    // 16 bytes.
    for (size_t i = bytes.size() - 16; i < bytes.size(); ++i) {
      EXPECT_LE(std::abs(bytes[i] - 0x80), 2) << "sample " << n << " byte " << i;
    }
  }
}

TEST_F(ShippedSong, SamplesPeakWithHeadroom) {
  for (int n = 1; n <= kSamples; ++n) {
    const std::vector<int> bytes = playing_order(n);
    int peak = 0;
    for (int b : bytes) peak = std::max(peak, std::abs(b - 0x80));
    // Distances from the midpoint 0x80 reach at most 128, so these bounds keep a sample from being
    // too quiet or close to clipping.
    EXPECT_GE(peak, 90) << "sample " << n;
    EXPECT_LE(peak, 110) << "sample " << n;
  }
}

}  // namespace

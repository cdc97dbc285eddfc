// The VGA: planar and chain-4 writes, the DAC, and what the monitor shows.
#include "machine/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine/machine.h"
#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

struct Frames : Vga::Monitor {
  void retrace(const Vga& vga, Picos now) override {
    (void)now;
    std::vector<uint8_t> pixels(Vga::kWidth * Vga::kHeight);
    vga.scanout(pixels.data());
    shown.push_back(std::move(pixels));
  }
  std::vector<std::vector<uint8_t>> shown;
};

struct VgaTest : ::testing::Test {
  testing::ScriptedHost host;
  Machine machine{host};
  Vga& vga = machine.vga();

  void unchain() {
    machine.bios().set_video_mode(0x13);
    machine.out16(0x3C4, 0x0604);  // memory mode: chain-4 off
    machine.out16(0x3D4, 0x0014);  // underline: doubleword off
    machine.out16(0x3D4, 0xE317);  // mode control: byte mode
  }
  void map_mask(uint8_t planes) { machine.out16(0x3C4, static_cast<uint16_t>(planes << 8 | 0x02)); }
  // Memory filled with a pattern, the latches loaded from beside `offset`,
  // then the map mask and the bit mask for the store under test.
  void prepare_store(bool chained, uint16_t offset, uint8_t mask, uint8_t bit_mask) {
    if (chained) {
      machine.bios().set_video_mode(0x13);
    } else {
      unchain();
    }
    map_mask(0x0F);
    for (uint32_t i = 0; i < 65536; i += 7)
      vga.write8(static_cast<uint16_t>(i), static_cast<uint8_t>(i * 13));
    vga.read8(static_cast<uint16_t>(offset + 1));
    map_mask(mask);
    machine.out16(0x3CE, static_cast<uint16_t>(bit_mask << 8 | 0x08));
  }
  std::vector<uint8_t> all_planes() const {
    std::vector<uint8_t> bytes;
    for (int plane = 0; plane < 4; ++plane) {
      for (uint32_t i = 0; i < 65536; ++i)
        bytes.push_back(vga.plane_byte(plane, static_cast<uint16_t>(i)));
    }
    return bytes;
  }
  void start_address(uint16_t address) {
    machine.out16(0x3D4, static_cast<uint16_t>((address & 0xFF00) | 0x0C));
    machine.out16(0x3D4, static_cast<uint16_t>((address & 0x00FF) << 8 | 0x0D));
  }
  void next_retrace() {
    while (machine.in8(0x3DA) & 0x08) {
    }
    while (!(machine.in8(0x3DA) & 0x08)) {
    }
  }
};

TEST_F(VgaTest, MapMaskChoosesThePlanesOfAnUnchainedWrite) {
  // Every mask, set by a word to the index port or by index and data bytes.
  unchain();
  uint16_t offset = 100;
  for (const bool by_word : {true, false}) {
    for (unsigned mask = 0; mask < 16; ++mask) {
      if (by_word) {
        map_mask(static_cast<uint8_t>(mask));
      } else {
        machine.out8(0x3C4, 0x02);
        machine.out8(0x3C5, static_cast<uint8_t>(0xF0 | mask));  // the high bits mean nothing
      }
      vga.write8(offset, 7);
      for (unsigned plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(vga.plane_byte(static_cast<int>(plane), offset), (mask >> plane & 1) ? 7 : 0)
            << "mask " << mask << " plane " << plane << (by_word ? " by word" : " by bytes");
      }
      ++offset;
    }
  }
}

TEST_F(VgaTest, BitMaskKeepsLatchedBits) {
  unchain();
  map_mask(0x0F);
  vga.write8(10, 0xF0);
  vga.read8(10);  // load the latches
  machine.out16(0x3CE, 0x0F08);
  vga.write8(10, 0x0F);
  EXPECT_EQ(vga.plane_byte(2, 10), 0xFF);
  // With no bit taken from the CPU, a write stores the latches as they were
  // loaded: the value before the last write.
  machine.out16(0x3CE, 0x0008);
  vga.write8(10, 0x00);
  EXPECT_EQ(vga.plane_byte(2, 10), 0xF0);
}

TEST_F(VgaTest, ModeThirteenIsLinearAndClearsMemory) {
  unchain();
  map_mask(0x0F);
  vga.write8(0, 9);
  machine.bios().set_video_mode(0x13);
  EXPECT_EQ(vga.plane_byte(0, 0), 0);
  // Chain-4: pixel n lies in plane n mod 4.
  vga.write8(320 * 2 + 5, 44);
  EXPECT_EQ(vga.plane_byte(1, 320 * 2 + 4), 44);
  Frames frames;
  vga.set_monitor(&frames);
  next_retrace();
  ASSERT_EQ(frames.shown.size(), 1u);
  EXPECT_EQ(frames.shown[0][320 * 2 + 5], 44);
  EXPECT_EQ(frames.shown[0][320 * 2 + 4], 0);
  EXPECT_EQ(vga.dac()[137], (std::array<uint8_t, 3>{0x1C, 0x11, 0x0E}));
}

TEST_F(VgaTest, FlipShowsTheOtherPageAtTheNextRetrace) {
  unchain();
  map_mask(0x0F);
  for (uint16_t i = 0; i < 16000; ++i) vga.write8(static_cast<uint16_t>(16000 + i), 3);
  Frames frames;
  vga.set_monitor(&frames);
  next_retrace();
  start_address(16000);
  // Until the next retrace the monitor still shows page 0.
  EXPECT_EQ(vga.shown_start_address(), 0);
  next_retrace();
  ASSERT_EQ(frames.shown.size(), 2u);
  EXPECT_EQ(frames.shown[0][0], 0);
  EXPECT_EQ(frames.shown[1][0], 3);
  EXPECT_EQ(frames.shown[1][319 + 199 * 320], 3);
  EXPECT_EQ(vga.shown_start_address(), 16000);
}

TEST_F(VgaTest, UnchainedPixelLiesInPlaneXModFourAtEightyYPlusXDivFour) {
  unchain();
  map_mask(static_cast<uint8_t>(1u << (37 % 4)));
  vga.write8(80 * 11 + 37 / 4, 200);
  Frames frames;
  vga.set_monitor(&frames);
  next_retrace();
  EXPECT_EQ(frames.shown[0][11 * 320 + 37], 200);
  EXPECT_EQ(frames.shown[0][11 * 320 + 36], 0);
}

TEST_F(VgaTest, ScanFromNearTheTopOfMemoryWrapsToItsStart) {
  // Each plane byte holds its plane number plus 4 times its offset's low
  // bits, so every pixel tells where the scan read it.
  unchain();
  for (int plane = 0; plane < 4; ++plane) {
    map_mask(static_cast<uint8_t>(1u << plane));
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      vga.write8(static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 4 + plane));
    }
  }
  const uint16_t start = 0xFFF0;  // the first row wraps after 16 bytes
  start_address(start);
  Frames frames;
  vga.set_monitor(&frames);
  next_retrace();
  ASSERT_EQ(frames.shown.size(), 1u);
  for (const int y : {0, 1, 199}) {
    for (const int x : {0, 63, 64, 65, 319}) {
      const auto offset = static_cast<uint16_t>(start + y * 80 + x / 4);
      EXPECT_EQ(frames.shown[0][y * 320 + x], static_cast<uint8_t>(offset * 4 + x % 4))
          << x << "," << y;
    }
  }
}

TEST_F(VgaTest, ScanoutReadsEveryPixelWhereTheCrtcFetchesIt) {
  // Every plane byte a different-looking value, so that a pixel read from
  // the wrong plane, cell or order shows.
  const auto pattern = [](int plane, uint32_t offset) {
    return static_cast<uint8_t>((offset * 0x9E3779B1u >> 20) + plane * 61);
  };
  struct Case {
    bool doubleword;
    uint16_t start;
  };
  // The unchained page is 16,000 addresses; in doubleword mode the picture
  // takes every fourth of 64,000.
  const Case cases[] = {
      {false, 0x0000},  // the first page
      {false, 0x1234},  // another start, no wrap
      {false, 0xC180},  // the last row ends at the top of memory
      {false, 0xC181},  // wraps in the last row
      {false, 0xFFF0},  // wraps in the first row
      {true, 0x0000},   // mode 13h as the BIOS sets it
      {true, 0x0180},   // ends at the top of memory
      {true, 0x0181},   // wraps in the last row
      {true, 0x3FF8},   // wraps in the first row
      {true, 0x4001},   // the start times four wraps: no wrap in the picture
  };

  for (const Case& c : cases) {
    unchain();
    for (int plane = 0; plane < 4; ++plane) {
      map_mask(static_cast<uint8_t>(1u << plane));
      for (uint32_t offset = 0; offset < 0x10000; ++offset)
        vga.write8(static_cast<uint16_t>(offset), pattern(plane, offset));
    }
    if (c.doubleword) machine.out16(0x3D4, 0x4014);  // underline: doubleword on
    start_address(c.start);
    Frames frames;
    vga.set_monitor(&frames);
    next_retrace();
    vga.set_monitor(nullptr);
    ASSERT_EQ(frames.shown.size(), 1u);
    const uint32_t step = c.doubleword ? 4 : 1;
    int wrong = 0;
    for (int y = 0; y < Vga::kHeight; ++y) {
      for (int x = 0; x < Vga::kWidth; ++x) {
        const uint32_t offset = (c.start + y * 80u + x / 4u) * step & 0xFFFFu;
        wrong += frames.shown[0][y * 320 + x] != pattern(x % 4, offset);
      }
    }
    EXPECT_EQ(wrong, 0) << "doubleword " << c.doubleword << ", start " << c.start;
  }
}

TEST_F(VgaTest, TextModeShowsNoPixels) {
  machine.bios().set_video_mode(0x13);
  vga.write8(1000, 9);
  machine.bios().set_video_mode(0x03);
  vga.write8(2000, 9);
  std::vector<uint8_t> pixels(Vga::kWidth * Vga::kHeight, 0xAA);
  vga.scanout(pixels.data());
  EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
}

// What a VGA shows of one register write after mode 13h: its registers,
// whether the next retrace counts a change, then stores and reads through
// it, and the picture after them.
struct WriteOutcome {
  std::vector<uint8_t> registers;
  std::vector<uint8_t> planes;
  std::vector<uint8_t> reads;
  std::vector<uint8_t> shown;
  uint64_t changed_frames = 0;
  friend bool operator==(const WriteOutcome&, const WriteOutcome&) = default;
};

WriteOutcome outcome_of_write(uint16_t port, uint8_t index, bool as_word) {
  testing::ScriptedHost host;
  Machine machine{host};
  Vga& vga = machine.vga();
  machine.bios().set_video_mode(0x13);
  Frames frames;
  vga.set_monitor(&frames);
  const auto next_retrace = [&] {
    const size_t shown = frames.shown.size();
    while (frames.shown.size() == shown) machine.idle();
  };
  next_retrace();                   // the mode's change shown: nothing is new from here on
  constexpr uint8_t kValue = 0x35;  // clears chain-4, doubleword, most of a bit mask
  if (as_word) {
    machine.out16(port, static_cast<uint16_t>(kValue << 8 | index));
  } else {
    machine.out8(port, index);
    machine.out8(static_cast<uint16_t>(port + 1), kValue);
  }
  WriteOutcome outcome;
  for (int i = 0; i < 32; ++i) {
    outcome.registers.push_back(vga.sequencer(i));
    outcome.registers.push_back(vga.graphics(i));
    outcome.registers.push_back(vga.crtc(i));
  }
  next_retrace();
  outcome.changed_frames = vga.changed_frames();
  for (uint16_t offset = 0; offset < 4000; offset += 3) {
    outcome.reads.push_back(vga.read8(static_cast<uint16_t>(offset + 1)));
    vga.write8(offset, static_cast<uint8_t>(offset * 7));
  }
  for (int plane = 0; plane < 4; ++plane) {
    for (uint16_t offset = 0; offset < 4000; ++offset)
      outcome.planes.push_back(vga.plane_byte(plane, offset));
  }
  next_retrace();
  vga.set_monitor(nullptr);
  outcome.shown = frames.shown.back();
  return outcome;
}

TEST(VgaPortTest, AWordToAnIndexPortActsAsTheTwoByteWrites) {
  // Every register of the three pairs, those the machine stores itself and
  // those the VGA takes.
  for (const int port : {0x3C4, 0x3CE, 0x3D4}) {
    for (int index = 0; index < 32; ++index) {
      const auto selected = static_cast<uint8_t>(index);
      EXPECT_TRUE(outcome_of_write(static_cast<uint16_t>(port), selected, true) ==
                  outcome_of_write(static_cast<uint16_t>(port), selected, false))
          << std::hex << port << " index " << index;
    }
  }
}

TEST_F(VgaTest, DacTakesThreeSixBitComponentsAnEntryWithAutoIncrement) {
  machine.out8(0x3C8, 16);
  for (const int value : {1, 2, 3, 0xFF, 5, 6}) machine.out8(0x3C9, static_cast<uint8_t>(value));
  EXPECT_EQ(vga.dac()[16], (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(vga.dac()[17], (std::array<uint8_t, 3>{0x3F, 5, 6}));
}

TEST_F(VgaTest, ChangedFramesCountOnlyChangesInView) {
  unchain();
  Frames frames;
  vga.set_monitor(&frames);
  next_retrace();
  const uint64_t after_set_up = vga.changed_frames();
  map_mask(0x0F);
  vga.write8(20000, 1);  // page 1, not in view
  next_retrace();
  EXPECT_EQ(vga.changed_frames(), after_set_up);
  vga.write8(100, 1);  // page 0, in view
  next_retrace();
  EXPECT_EQ(vga.changed_frames(), after_set_up + 1);
  start_address(16000);
  next_retrace();
  EXPECT_EQ(vga.changed_frames(), after_set_up + 2);
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST_F(VgaTest, StringStoreEqualsTheSameWordStoresOneByOne) {
  struct Case {
    uint8_t mask;
    uint8_t bit_mask;
    uint16_t offset;
    uint32_t words;
    uint16_t value;
    bool chained;
  };
  const Case cases[] = {
      {0x0F, 0xFF, 100, 40, 0x8989, false},     // a run of one colour
      {0x06, 0xFF, 3000, 7, 0x1111, false},     // some planes
      {0x0F, 0xFF, 0xFFF0, 20, 0x2222, false},  // wraps at 64 KB
      {0x0F, 0x3C, 500, 9, 0x3333, false},      // bits from the latches
      {0x0F, 0xFF, 640, 12, 0x1234, false},     // two colours
      {0x0F, 0xFF, 321, 10, 0x5656, true},      // chain-4
  };
  for (const Case& c : cases) {
    std::array<std::vector<uint8_t>, 2> results;
    for (int way = 0; way < 2; ++way) {
      prepare_store(c.chained, c.offset, c.mask, c.bit_mask);
      if (way == 0) {
        vga.fill16(c.offset, c.words, c.value);
      } else {
        for (uint32_t i = 0; i < c.words; ++i)
          vga.write16(static_cast<uint16_t>(c.offset + 2 * i), c.value);
      }
      results[way] = all_planes();
    }
    EXPECT_EQ(results[0], results[1]) << "offset " << c.offset;
  }
}

TEST_F(VgaTest, ColumnAndStringStoresEqualTheSameByteStoresOneByOne) {
  struct Case {
    uint8_t mask;
    uint8_t bit_mask;
    uint16_t offset;
    uint16_t stride;  // 1 with `string`: a string move
    uint32_t count;
    bool chained;
    bool string = false;
  };
  const Case cases[] = {
      {0x04, 0xFF, 2040, 80, 150, false},       // a column on one plane
      {0x08, 0x0F, 4000, 80, 50, false},        // one plane, bits from the latches
      {0x00, 0xFF, 4000, 80, 50, false},        // no plane
      {0x0B, 0xFF, 16000, 80, 3, false},        // some planes
      {0x01, 0xFF, 0xFF00, 80, 10, false},      // wraps at 64 KB
      {0x0F, 0x3C, 500, 81, 9, false},          // bits from the latches
      {0x02, 0xFF, 640, 80, 0, false},          // nothing
      {0x0F, 0xFF, 321, 320, 10, true},         // chain-4
      {0x0F, 0xFF, 6403, 1, 190, true, true},   // a chain-4 row, all planes
      {0x05, 0xFF, 6401, 1, 37, true, true},    // a chain-4 row, some planes
      {0x0F, 0x0F, 6401, 1, 37, true, true},    // bits from the latches
      {0x0F, 0xFF, 0xFFF3, 1, 40, true, true},  // wraps at 64 KB
      {0x0F, 0xFF, 800, 1, 100, false, true},   // unchained
  };
  std::vector<uint8_t> values(200);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 29 + 3);
  for (const Case& c : cases) {
    std::array<std::vector<uint8_t>, 2> results;
    for (int way = 0; way < 2; ++way) {
      prepare_store(c.chained, c.offset, c.mask, c.bit_mask);
      if (way == 0 && c.string) {
        vga.write_string8(c.offset, values.data(), c.count);
      } else if (way == 0) {
        vga.write_column8(c.offset, c.stride, values.data(), c.count);
      } else {
        for (uint32_t i = 0; i < c.count; ++i)
          vga.write8(static_cast<uint16_t>(c.offset + c.stride * i), values[i]);
      }
      results[way] = all_planes();
    }
    EXPECT_EQ(results[0], results[1]) << "offset " << c.offset;
  }
}

}  // namespace
}  // namespace pc

// A frame taken at a retrace: the picture as the VGA shows it, the DAC's
// colours, and the hash worked out while the picture is taken.
#include "frontend/session/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontend/session/frame_hash.h"
#include "machine/machine.h"
#include "machine/testing/scripted_host.h"

namespace frontend {
namespace {

struct FrameTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  pc::Vga& vga = machine.vga();
  Frame frame;

  // Mode 13h with every byte of memory and every DAC entry set, then either
  // left chained or unchained, showing from `start`.
  void show(bool chained, uint16_t start) {
    machine.bios().set_video_mode(0x13);
    machine.out16(0x3C4, 0x0604);  // chain-4 off, to reach every plane byte
    for (int plane = 0; plane < 4; ++plane) {
      machine.out16(0x3C4, static_cast<uint16_t>(0x100 << plane | 0x02));
      for (uint32_t offset = 0; offset < 0x10000; ++offset) {
        vga.write8(static_cast<uint16_t>(offset),
                   static_cast<uint8_t>((offset * 0x9E3779B1u >> 20) + plane * 61));
      }
    }
    if (chained) {
      machine.out16(0x3C4, 0x0E04);
    } else {
      machine.out16(0x3D4, 0x0014);  // doubleword off
      machine.out16(0x3D4, 0xE317);  // byte mode
    }
    machine.out16(0x3D4, static_cast<uint16_t>((start & 0xFF00) | 0x0C));
    machine.out16(0x3D4, static_cast<uint16_t>((start & 0x00FF) << 8 | 0x0D));
    machine.out8(0x3C8, 0);
    for (int component = 0; component < 768; ++component)
      machine.out8(0x3C9, static_cast<uint8_t>(component * 7));
    next_retrace();
  }
  void next_retrace() {
    while (machine.in8(0x3DA) & 0x08) {
    }
    while (!(machine.in8(0x3DA) & 0x08)) {
    }
  }
  void expect_taken_as_shown() {
    std::vector<uint8_t> scanout(Frame::kWidth * Frame::kHeight);
    vga.scanout(scanout.data());
    EXPECT_EQ(std::vector<uint8_t>(frame.pixels.begin(), frame.pixels.end()), scanout);
    for (int index = 0; index < 256; ++index) {
      const auto& dac = vga.dac()[index];
      ASSERT_EQ(frame.palette[index],
                (Rgb{dac_to_8bit(dac[0]), dac_to_8bit(dac[1]), dac_to_8bit(dac[2])}))
          << index;
    }
    EXPECT_EQ(frame.hash, hash_frame(frame));
  }
};

TEST_F(FrameTest, CaptureTakesThePictureAndHashesIt) {
  struct Case {
    bool chained;
    uint16_t start;
  };
  for (const Case& c : {Case{true, 0}, Case{true, 0x0181}, Case{false, 0}, Case{false, 0x3E80},
                        Case{false, 0xFFF0}}) {
    SCOPED_TRACE(testing::Message() << "chained " << c.chained << ", start " << c.start);
    show(c.chained, c.start);
    frame.capture(vga, machine.now());
    EXPECT_EQ(frame.time, machine.now());
    expect_taken_as_shown();
  }
}

TEST_F(FrameTest, TextModeIsABlankPicture) {
  frame.capture(vga, machine.now());
  EXPECT_EQ(std::vector<uint8_t>(frame.pixels.begin(), frame.pixels.end()),
            std::vector<uint8_t>(frame.pixels.size(), 0));
  EXPECT_EQ(frame.hash, hash_frame(frame));
}

TEST_F(FrameTest, PaletteFollowsTheDacFromOneCaptureToTheNext) {
  show(true, 0);
  frame.capture(vga, machine.now());
  const uint64_t first_hash = frame.hash;
  machine.out8(0x3C8, 200);
  for (const int component : {63, 0, 31}) machine.out8(0x3C9, static_cast<uint8_t>(component));
  next_retrace();
  frame.capture(vga, machine.now());
  EXPECT_EQ(frame.palette[200], (Rgb{255, 0, 125}));
  expect_taken_as_shown();
  EXPECT_NE(frame.hash, first_hash);
  // Back to the first colours: the first hash again.
  machine.out8(0x3C8, 200);
  for (const int component : {200 * 3, 200 * 3 + 1, 200 * 3 + 2})
    machine.out8(0x3C9, static_cast<uint8_t>(component * 7));
  next_retrace();
  frame.capture(vga, machine.now());
  EXPECT_EQ(frame.hash, first_hash);
}

}  // namespace
}  // namespace frontend

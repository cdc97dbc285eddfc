// The unchained layout: the switch from mode 13h and flips.
#include "intro/parts/common/unchained_pages.h"

#include <gtest/gtest.h>

#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

// The machine is built on the host, and the pages and the vga reference on the machine, so the
// order of these members matters.
struct UnchainedPagesTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  UnchainedPages pages{machine};
  pc::Vga& vga = machine.vga();
};

TEST_F(UnchainedPagesTest, SwitchFromMode13ClearsAllMemoryAndUnchains) {
  machine.bios().set_video_mode(0x13);
  // Chained writes land in every plane at scattered offsets.
  for (uint16_t offset = 0; offset < 64000; offset += 7) vga.write8(offset, 0x55);
  // A step of 7 shares no factor with 4, so the loop above reaches all four planes; this write
  // adds the last byte of the window, beyond the 64,000 visible pixels.
  vga.write8(0xFFFF, 0x55);
  pages.switch_from_mode13();
  EXPECT_EQ(vga.sequencer(4), 0x06);
  EXPECT_EQ(vga.sequencer(2), 0x0F);
  EXPECT_EQ(vga.crtc(0x14), 0x00);
  EXPECT_EQ(vga.crtc(0x17), 0xE3);
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t offset = 0; offset < 0x10000; ++offset) {
      ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)), 0) << plane << ":" << offset;
    }
  }
  // Unchained now: one byte write with all planes sets four adjacent pixels.
  vga.write8(80 * 3 + 2, 9);
  // Byte 242 of each plane together holds pixels 8 to 11 of row 3.
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(vga.plane_byte(plane, 80 * 3 + 2), 9);
}

TEST_F(UnchainedPagesTest, FlipShowsTheBackPageAndSwapsThePages) {
  machine.bios().set_video_mode(0x13);
  pages.switch_from_mode13();
  EXPECT_EQ(pages.back_page(), 1);
  pages.flip();
  EXPECT_EQ(vga.start_address(), 16000);
  // 16000 is 3E80h, split into a high byte of 3Eh and a low byte of 80h.
  EXPECT_EQ(vga.crtc(0x0C), 0x3E);
  EXPECT_EQ(vga.crtc(0x0D), 0x80);
  EXPECT_EQ(pages.back_page(), 0);
  EXPECT_EQ(pages.back_page_offset(), 0);
  pages.flip();
  EXPECT_EQ(vga.start_address(), 0);
  EXPECT_EQ(pages.back_page(), 1);
  EXPECT_EQ(pages.back_page_offset(), 16000);
}

TEST_F(UnchainedPagesTest, FillRowsWritesWholeRowsOfOnePage) {
  machine.bios().set_video_mode(0x13);
  pages.switch_from_mode13();
  // Leaves only plane 0 enabled, so the checks on planes 1 to 3 hold only if fill_rows sets the
  // mask itself.
  pages.set_map_mask(0x01);
  pages.fill_rows(1, 198, 230, 4);  // rows past 199 are not written
  EXPECT_EQ(vga.sequencer(2), 0x0F);
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(vga.plane_byte(plane, 16000 + 80 * 198), 4);
    EXPECT_EQ(vga.plane_byte(plane, 16000 + 80 * 199 + 79), 4);
    EXPECT_EQ(vga.plane_byte(plane, 16000 + 80 * 197 + 79), 0);
    // The first byte past page 1, where row 200 would land without the clipping; the next check
    // looks at row 198 of the other page.
    EXPECT_EQ(vga.plane_byte(plane, 32000), 0);
    EXPECT_EQ(vga.plane_byte(plane, 80 * 198), 0);
  }
}

}  // namespace
}  // namespace intro

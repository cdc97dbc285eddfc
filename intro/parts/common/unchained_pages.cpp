/*
 * Drives the VGA registers behind the two-page planar layout: the switch out of mode 13h, the page
 * flip and the row fill. The switch has to follow a BIOS mode set and come before any planar
 * drawing. The fill leaves all planes enabled, even when no row is left to draw.
 */
#include "intro/parts/common/unchained_pages.h"

#include <algorithm>

namespace intro {

namespace {
constexpr uint16_t kCrtc = 0x3D4;

void write_indexed(pc::Machine& machine, uint16_t port, uint8_t index, uint8_t value) {
  machine.out16(port, static_cast<uint16_t>(value << 8 | index));
}
}  // namespace

void UnchainedPages::switch_from_mode13() {
  // Chain-4 goes off before the clearing: while it is on, the address picks the plane, and the
  // zeros would miss most of each plane.
  write_indexed(machine_, kSequencerIndex, 0x04, 0x06);
  set_map_mask(kAllPlanes);
  pc::Vga& vga = machine_.vga();
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 and never end the loop.
  for (uint32_t offset = 0; offset < 0x10000; offset += 2)
    vga.write16(static_cast<uint16_t>(offset), 0);
  write_indexed(machine_, kCrtc, 0x14, 0x00);
  write_indexed(machine_, kCrtc, 0x17, 0xE3);
}

void UnchainedPages::flip() {
  const uint16_t start = kPageOffsets[back_page_];
  write_indexed(machine_, kCrtc, 0x0C, static_cast<uint8_t>(start >> 8));
  write_indexed(machine_, kCrtc, 0x0D, static_cast<uint8_t>(start & 0xFF));
  back_page_ = 1 - back_page_;
}

void UnchainedPages::fill_rows(int page, int first_row, int last_row, uint8_t colour) {
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, kScreenHeight - 1);
  set_map_mask(kAllPlanes);
  pc::Vga& vga = machine_.vga();
  const uint16_t pair = static_cast<uint16_t>(colour << 8 | colour);
  // Without this return an empty range would give a zero or negative count, and a negative one
  // turns huge as unsigned.
  if (last_row < first_row) return;
  // The rows are contiguous: one string store of two bytes at a time.
  const int start = kPageOffsets[page & 1] + kRowBytes * first_row;
  vga.fill16(static_cast<uint16_t>(start),
             static_cast<uint32_t>(kRowBytes / 2 * (last_row - first_row + 1)), pair);
}

}  // namespace intro

// The 320 x 200 256-colour unchained (planar) layout that the visual parts
// draw in: pixel (x, y) lives in plane x mod 4 at byte 80 * y + x div 4 of its
// page; page 0 starts at display offset 0, page 1 at 16000. The `back page`
// is the one being drawn; a flip shows it and makes the other the back page.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace intro {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kRowBytes = 80;
inline constexpr std::array<uint16_t, 2> kPageOffsets = {0, 16000};
inline constexpr uint8_t kAllPlanes = 0x0F;

class UnchainedPages {
  static constexpr uint16_t kSequencerIndex = 0x3C4;
  static constexpr uint8_t kMapMaskIndex = 0x02;

 public:
  explicit UnchainedPages(pc::Machine& machine) : machine_(machine) {}

  // From BIOS mode 13h to the unchained layout: chain-4 off, all planes
  // enabled, the whole 64 KB window cleared (so no rearranged chained data
  // shows), byte addressing in the CRTC.
  void switch_from_mode13();

  // Shows the back page (CRTC start address, high byte to index 0Ch, low to
  // 0Dh) and makes the other page the back page. Does not wait.
  void flip();

  int back_page() const { return back_page_; }
  uint16_t back_page_offset() const { return kPageOffsets[back_page_]; }

  // Sequencer map mask: the planes that the following writes reach. Inline:
  // the fills change it for nearly every span they draw.
  void set_map_mask(uint8_t planes) {
    machine_.out16(kSequencerIndex, static_cast<uint16_t>(planes << 8 | kMapMaskIndex));
  }
  // Rows `first_row` to `last_row` of `page`, all 320 pixels, in `colour`,
  // with all planes enabled (two bytes per 16-bit store). Rows outside 0 to
  // 199 are not written.
  void fill_rows(int page, int first_row, int last_row, uint8_t colour);

  pc::Machine& machine() { return machine_; }

 private:
  pc::Machine& machine_;
  int back_page_ = 1;
};

}  // namespace intro

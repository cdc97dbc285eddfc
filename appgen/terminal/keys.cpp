#include "appgen/terminal/keys.h"

#include <curses.h>

#include "appgen/console/console.h"
#include "appgen/terminal/cp437.h"

namespace appgen {
namespace {

constexpr uint32_t kCtrlC = 3;
constexpr uint32_t kDelete = 127;
constexpr uint32_t kNul = 0;
constexpr uint8_t kScanTwo = 3;

BiosKey extended(uint8_t scan_code) { return BiosKey{{kKeyExtended, scan_code}, false}; }

}  // namespace

BiosKey translate_key(bool function_key, uint32_t value) {
  if (function_key) {
    const int key = static_cast<int>(value);
    if (key >= KEY_F(1) && key <= KEY_F(10)) {
      return extended(static_cast<uint8_t>(kScanF1 + (key - KEY_F(1))));
    }
    switch (key) {
      case KEY_UP: return extended(kScanUp);
      case KEY_DOWN: return extended(kScanDown);
      case KEY_LEFT: return extended(kScanLeft);
      case KEY_RIGHT: return extended(kScanRight);
      case KEY_HOME: return extended(71);
      case KEY_PPAGE: return extended(73);
      case KEY_END: return extended(79);
      case KEY_NPAGE: return extended(81);
      case KEY_IC: return extended(82);
      case KEY_DC: return extended(83);
      case KEY_BTAB: return extended(15);  // Shift-Tab
      case KEY_ENTER: return BiosKey{{kKeyEnter}, false};
      case KEY_BACKSPACE: return BiosKey{{kKeyBackspace}, false};
      default: return BiosKey{};
    }
  }
  if (value == kCtrlC) return BiosKey{{}, true};
  // Ctrl-@ (Ctrl-2, Ctrl-Space) has ASCII 0: the BIOS gives it as an
  // extended key with the scan code of the 2 key, so a lone 0 never waits
  // for a scan code that does not come.
  if (value == kNul) return extended(kScanTwo);
  // Terminals send Backspace as 8 or as 127.
  if (value == kDelete) return BiosKey{{kKeyBackspace}, false};
  if (value < 0x80) return BiosKey{{static_cast<uint8_t>(value)}, false};
  if (const auto code = unicode_to_cp437(value)) return BiosKey{{*code}, false};
  return BiosKey{};
}

}  // namespace appgen

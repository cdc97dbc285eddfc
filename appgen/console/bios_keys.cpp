#include "appgen/console/bios_keys.h"

#include "appgen/console/console.h"
#include "appgen/console/cp437.h"

namespace appgen {
namespace {

constexpr char32_t kCtrlC = 3;
constexpr char32_t kDelete = 127;
constexpr char32_t kNul = 0;
constexpr uint8_t kScanTwo = 3;

BiosKey extended(uint8_t scan_code) { return BiosKey{{kKeyExtended, scan_code}, false}; }

}  // namespace

BiosKey bios_key(NamedKey key) {
  switch (key) {
    case NamedKey::kUp: return extended(kScanUp);
    case NamedKey::kDown: return extended(kScanDown);
    case NamedKey::kLeft: return extended(kScanLeft);
    case NamedKey::kRight: return extended(kScanRight);
    case NamedKey::kHome: return extended(71);
    case NamedKey::kPageUp: return extended(73);
    case NamedKey::kEnd: return extended(79);
    case NamedKey::kPageDown: return extended(81);
    case NamedKey::kInsert: return extended(82);
    case NamedKey::kDelete: return extended(83);
    case NamedKey::kShiftTab: return extended(15);
    case NamedKey::kEnter: return BiosKey{{kKeyEnter}, false};
    case NamedKey::kBackspace: return BiosKey{{kKeyBackspace}, false};
  }
  return BiosKey{};
}

BiosKey bios_function_key(int number) {
  if (number < 1 || number > 10) return BiosKey{};
  return extended(static_cast<uint8_t>(kScanF1 + number - 1));
}

BiosKey bios_character_key(char32_t character) {
  if (character == kCtrlC) return BiosKey{{}, true};
  // Ctrl-@ (Ctrl-2, Ctrl-Space) has ASCII 0: the BIOS gives it as an
  // extended key with the scan code of the 2 key, so a lone 0 never waits
  // for a scan code that does not come.
  if (character == kNul) return extended(kScanTwo);
  // Terminals send Backspace as 8 or as 127.
  if (character == kDelete) return BiosKey{{kKeyBackspace}, false};
  if (character < 0x80) return BiosKey{{static_cast<uint8_t>(character)}, false};
  if (const auto code = unicode_to_cp437(character)) return BiosKey{{*code}, false};
  return BiosKey{};
}

}  // namespace appgen

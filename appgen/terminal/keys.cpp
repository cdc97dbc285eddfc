#include "appgen/terminal/keys.h"

#include <curses.h>

namespace appgen {

BiosKey translate_key(bool function_key, uint32_t value) {
  if (!function_key) return bios_character_key(value);
  const int key = static_cast<int>(value);
  if (key >= KEY_F(1) && key <= KEY_F(10)) return bios_function_key(key - KEY_F(1) + 1);
  switch (key) {
    case KEY_UP: return bios_key(NamedKey::kUp);
    case KEY_DOWN: return bios_key(NamedKey::kDown);
    case KEY_LEFT: return bios_key(NamedKey::kLeft);
    case KEY_RIGHT: return bios_key(NamedKey::kRight);
    case KEY_HOME: return bios_key(NamedKey::kHome);
    case KEY_PPAGE: return bios_key(NamedKey::kPageUp);
    case KEY_END: return bios_key(NamedKey::kEnd);
    case KEY_NPAGE: return bios_key(NamedKey::kPageDown);
    case KEY_IC: return bios_key(NamedKey::kInsert);
    case KEY_DC: return bios_key(NamedKey::kDelete);
    case KEY_BTAB: return bios_key(NamedKey::kShiftTab);
    case KEY_ENTER: return bios_key(NamedKey::kEnter);
    case KEY_BACKSPACE: return bios_key(NamedKey::kBackspace);
    default: return BiosKey{};
  }
}

}  // namespace appgen

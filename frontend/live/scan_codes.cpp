/*
 * Maps a key by its position on the host keyboard, as SDL's scancode gives it, to a Set 1 key.
 * Runs of neighbouring scancodes are computed by subtraction, the rest are looked up in a switch.
 * A key with no entry gives an empty Set1Key, which LiveFrontend::key drops by its make code of 0.
 */
#include "frontend/live/scan_codes.h"

namespace frontend {

Set1Key set1_key(SDL_Scancode key) {
  // Letters, digits (1 to 9, then 0) and F1 to F12 in their runs of the USB
  // order.
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return letter_key(key - SDL_SCANCODE_A);
  // SDL numbers the digit row 1 to 9 and then 0, so the 0 key has offset 9: 9 + 1 is 10, and 10 %
  // 10 gives 0, while the 1 key gives 1.
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) {
    return digit_key((key - SDL_SCANCODE_1 + 1) % 10);
  }
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12) {
    // F1 gives 1 and F12 gives 12, though LiveFrontend::key keeps F11 and F12 for the window and
    // returns before asking here.
    return function_key(key - SDL_SCANCODE_F1 + 1);
  }
  switch (key) {
    case SDL_SCANCODE_ESCAPE: return kEscKey;
    case SDL_SCANCODE_MINUS: return {0x0C};
    case SDL_SCANCODE_EQUALS: return {0x0D};
    case SDL_SCANCODE_BACKSPACE: return {0x0E};
    case SDL_SCANCODE_TAB: return {0x0F};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B};
    case SDL_SCANCODE_RETURN: return kEnterKey;
    case SDL_SCANCODE_LCTRL: return {0x1D};
    case SDL_SCANCODE_SEMICOLON: return {0x27};
    case SDL_SCANCODE_APOSTROPHE: return {0x28};
    case SDL_SCANCODE_GRAVE: return {0x29};
    case SDL_SCANCODE_LSHIFT: return {0x2A};
    case SDL_SCANCODE_BACKSLASH: return {0x2B};
    case SDL_SCANCODE_COMMA: return {0x33};
    case SDL_SCANCODE_PERIOD: return {0x34};
    case SDL_SCANCODE_SLASH: return {0x35};
    case SDL_SCANCODE_RSHIFT: return {0x36};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37};
    case SDL_SCANCODE_LALT: return {0x38};
    case SDL_SCANCODE_SPACE: return kSpaceKey;
    case SDL_SCANCODE_CAPSLOCK: return {0x3A};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46};
    case SDL_SCANCODE_KP_7: return {0x47};
    case SDL_SCANCODE_KP_8: return {0x48};
    case SDL_SCANCODE_KP_9: return {0x49};
    case SDL_SCANCODE_KP_MINUS: return {0x4A};
    case SDL_SCANCODE_KP_4: return {0x4B};
    case SDL_SCANCODE_KP_5: return {0x4C};
    case SDL_SCANCODE_KP_6: return {0x4D};
    case SDL_SCANCODE_KP_PLUS: return {0x4E};
    case SDL_SCANCODE_KP_1: return {0x4F};
    case SDL_SCANCODE_KP_2: return {0x50};
    case SDL_SCANCODE_KP_3: return {0x51};
    case SDL_SCANCODE_KP_0: return {0x52};
    case SDL_SCANCODE_KP_PERIOD: return {0x53};
    // Here true tells a key from the one that shares its make code: 0x1D alone is the left Ctrl,
    // with true the right one; 0x47 is keypad 7, with true Home.
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_RALT: return {0x38, true};
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_UP: return kUpKey;
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_LEFT: return kLeftKey;
    case SDL_SCANCODE_RIGHT: return kRightKey;
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_DOWN: return kDownKey;
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    default: return {};
  }
}

}  // namespace frontend

// Keys of the host keyboard as the emulated PC's keyboard sends them: set-1
// make codes (the break code is make | 80h); keys of the extended set come
// after an E0h prefix.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace frontend {

struct Set1Key {
  uint8_t make = 0;  // 0: the PC keyboard has no such key
  bool extended = false;
};

Set1Key set1_key(SDL_Scancode key);

}  // namespace frontend

// Keys of the host keyboard as the emulated PC's keyboard sends them.
#pragma once

#include <SDL.h>

#include "frontend/session/pc_keys.h"

namespace frontend {

Set1Key set1_key(SDL_Scancode key);

}  // namespace frontend

// Terminal input as the BIOS key codes the program reads.
#pragma once

#include <cstdint>

#include "appgen/console/bios_keys.h"

namespace appgen {

// `value` is a curses key code (KEY_UP, KEY_F(1), ...) when `function_key`,
// else a typed character as Unicode.
BiosKey translate_key(bool function_key, uint32_t value);

}  // namespace appgen

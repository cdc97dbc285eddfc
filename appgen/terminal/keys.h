// Terminal input as the BIOS key codes the program reads.
#pragma once

#include <cstdint>
#include <vector>

namespace appgen {

struct BiosKey {
  // Nothing for input the PC keyboard has no code for; two codes (0, scan
  // code) for an extended key.
  std::vector<uint8_t> codes;
  // Ctrl-C stands for Ctrl-Break.
  bool is_break = false;
};

// `value` is a curses key code (KEY_UP, KEY_F(1), ...) when `function_key`,
// else a typed character as Unicode.
BiosKey translate_key(bool function_key, uint32_t value);

}  // namespace appgen

// Keys of a PC keyboard as the BIOS key codes the program reads, whatever
// sends them: the terminal (curses) and the page (the browser's key names)
// each name their keys and take the codes from here.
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

// The keys that are no character. The values are fixed: the page passes
// them as numbers.
enum class NamedKey : int {
  kUp = 1,
  kDown = 2,
  kLeft = 3,
  kRight = 4,
  kHome = 5,
  kEnd = 6,
  kPageUp = 7,
  kPageDown = 8,
  kInsert = 9,
  kDelete = 10,
  kShiftTab = 11,
  kEnter = 12,
  kBackspace = 13,
};

BiosKey bios_key(NamedKey key);
// F1 to F10; other numbers have no code.
BiosKey bios_function_key(int number);
// A typed character as Unicode: ASCII as it is (Ctrl-C is Ctrl-Break, DEL is
// Backspace, Ctrl-@ the extended key of the 2 key), other characters as
// their code page 437 code where it has one.
BiosKey bios_character_key(char32_t character);

}  // namespace appgen

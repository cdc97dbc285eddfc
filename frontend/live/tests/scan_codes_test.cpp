/*
 * Checks how SDL scancodes become the make codes of a PC keyboard's set 1, with a flag for
 * extended keys. A table pins single keys to exact codes, and a sweep over the letters and digits
 * then shows that none is missing or shares its code with another.
 */
#include "frontend/live/scan_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace frontend {
namespace {

struct KeyCase {
  SDL_Scancode key;
  uint8_t make;
  bool extended;
};

class Set1Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Set1Keys, AreThePcKeyboardsMakeCodes) {
  const Set1Key key = set1_key(GetParam().key);
  EXPECT_EQ(key.make, GetParam().make) << SDL_GetScancodeName(GetParam().key);
  EXPECT_EQ(key.extended, GetParam().extended) << SDL_GetScancodeName(GetParam().key);
}

// Keypad 8 and Up share 0x48, as Return and keypad Enter share 0x1C: only the extended flag tells
// them apart. A make code of 0 stands for a key without one.
INSTANTIATE_TEST_SUITE_P(
    Keys, Set1Keys,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_ESCAPE, 0x01, false}, KeyCase{SDL_SCANCODE_1, 0x02, false},
        KeyCase{SDL_SCANCODE_9, 0x0A, false}, KeyCase{SDL_SCANCODE_0, 0x0B, false},
        KeyCase{SDL_SCANCODE_Q, 0x10, false}, KeyCase{SDL_SCANCODE_P, 0x19, false},
        KeyCase{SDL_SCANCODE_A, 0x1E, false}, KeyCase{SDL_SCANCODE_L, 0x26, false},
        KeyCase{SDL_SCANCODE_Z, 0x2C, false}, KeyCase{SDL_SCANCODE_M, 0x32, false},
        KeyCase{SDL_SCANCODE_RETURN, 0x1C, false}, KeyCase{SDL_SCANCODE_SPACE, 0x39, false},
        KeyCase{SDL_SCANCODE_F1, 0x3B, false}, KeyCase{SDL_SCANCODE_F10, 0x44, false},
        KeyCase{SDL_SCANCODE_KP_8, 0x48, false}, KeyCase{SDL_SCANCODE_UP, 0x48, true},
        KeyCase{SDL_SCANCODE_DOWN, 0x50, true}, KeyCase{SDL_SCANCODE_LEFT, 0x4B, true},
        KeyCase{SDL_SCANCODE_RIGHT, 0x4D, true}, KeyCase{SDL_SCANCODE_KP_ENTER, 0x1C, true},
        KeyCase{SDL_SCANCODE_RCTRL, 0x1D, true}, KeyCase{SDL_SCANCODE_APPLICATION, 0, false}));

TEST(Set1Keys, LettersAndDigitsHaveCodesOfTheirOwn) {
  std::set<uint8_t> codes;
  for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_0; ++key) {
    const Set1Key set1 = set1_key(static_cast<SDL_Scancode>(key));
    EXPECT_NE(set1.make, 0);
    // Bit 7 must stay clear, as set 1 marks a key's release with it.
    EXPECT_LT(set1.make, 0x80);
    EXPECT_FALSE(set1.extended);
    codes.insert(set1.make);
  }
  // The set drops duplicates, so 26 letters and 10 digits give 36 only if all codes differ.
  EXPECT_EQ(codes.size(), 36u);
}

}  // namespace
}  // namespace frontend

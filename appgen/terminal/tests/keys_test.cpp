// Terminal input to BIOS key codes, and the code page 437 table behind both
// directions.
#include "appgen/terminal/keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

#include "appgen/console/cp437.h"

namespace appgen {
namespace {

// Feeds curses input to TranslateKey and compares the resulting codes and break flag, then checks
// the code page 437 conversion. The rows of kKeyCases become separately named tests through the
// parameterised fixture, so a new key needs only a new row. The conversion is checked at chosen
// codes first, then there and back over 0x80 to 0xFF.
struct KeyCase {
  const char* name;
  // Tells a curses key constant from a typed character, since their numbers overlap: KEY_UP is
  // 259, which is also the character U+0103.
  bool function_key;
  uint32_t value;
  // In reading order: an extended key gives 0 and then its scan code, so Up is 0, 72. Empty when
  // the input yields no key.
  std::vector<uint8_t> codes;
  bool is_break = false;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheBiosCodes) {
  const KeyCase& c = GetParam();
  const BiosKey key = translate_key(c.function_key, c.value);
  EXPECT_EQ(key.codes, c.codes);
  EXPECT_EQ(key.is_break, c.is_break);
}

const KeyCase kKeyCases[] = {
    {"Up", true, KEY_UP, {0, 72}},
    {"Down", true, KEY_DOWN, {0, 80}},
    {"Left", true, KEY_LEFT, {0, 75}},
    {"Right", true, KEY_RIGHT, {0, 77}},
    {"F1", true, static_cast<uint32_t>(KEY_F(1)), {0, 59}},
    {"F10", true, static_cast<uint32_t>(KEY_F(10)), {0, 68}},
    {"F11HasNoCode", true, static_cast<uint32_t>(KEY_F(11)), {}},
    {"Home", true, KEY_HOME, {0, 71}},
    {"Delete", true, KEY_DC, {0, 83}},
    {"KeypadEnter", true, KEY_ENTER, {13}},
    {"CursesBackspace", true, KEY_BACKSPACE, {8}},
    {"Backspace8", false, 8, {8}},
    {"Backspace127", false, 127, {8}},
    {"Enter", false, 13, {13}},
    {"Tab", false, 9, {9}},
    {"Escape", false, 27, {27}},
    {"Letter", false, 'x', {'x'}},
    {"CtrlCIsBreak", false, 3, {}, true},
    {"CtrlAtIsZeroThenTheScanCodeOfTwo", false, 0, {0, 3}},
    {"TypedCp437Letter", false, 0x00E9, {0x82}},
    {"TypedBlock", false, 0x2588, {0xDB}},
    {"UnmappedCharacter", false, 0x4E2D, {}},
};

// GoogleTest accepts only unique names of letters, digits and underscores here, so a row's name
// must keep to them.
INSTANTIATE_TEST_SUITE_P(Table, KeyTranslation, ::testing::ValuesIn(kKeyCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Cp437, GlyphsOfTheScreen) {
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
  EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(cp437_to_unicode(0x41), U'A');
  EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437_to_unicode(0xB3), U'\u2502');
  EXPECT_EQ(cp437_to_unicode(0xC0), U'\u2514');
  EXPECT_EQ(cp437_to_unicode(0xC4), U'\u2500');
  EXPECT_EQ(cp437_to_unicode(0xDB), U'\u2588');
  EXPECT_EQ(cp437_to_unicode(0xFE), U'\u25A0');
  EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryUpperCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 0x80; code <= 0xFF; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(code));
    EXPECT_GE(glyph, 0x80u) << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " given twice";
    EXPECT_EQ(unicode_to_cp437(glyph), code);
  }
}

}  // namespace
}  // namespace appgen

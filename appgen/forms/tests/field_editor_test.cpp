// The field editor's keys, echo, capacity and cursor, edge case by edge case.
#include "appgen/forms/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appgen/console/testing/scripted_host.h"

namespace appgen {
namespace {

using namespace std::string_literals;

// Expected character and colour of one screen cell once the field has ended. Columns and rows
// count from 1. The high nibble of attr is the background and the low one the text colour, so 0x0B
// is light cyan on black.
struct Cell {
  int column;
  int row;
  uint8_t ch;
  uint8_t attr;
};

// The limit is one more than the number of characters kept: LimitThreeTakesTwo types 1234 into a
// limit of 3 and gets "12". The end position is where the cursor stands after Enter, there column
// 37, one past the text.
struct FieldCase {
  const char* name;
  uint16_t limit;
  int column;
  int row;
  std::vector<uint8_t> keys;
  std::string result;
  int end_column;
  int end_row;
  std::vector<Cell> cells;
  int bells = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class ReadFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadFieldCases, GiveTheTypedTextAndScreen) {
  const FieldCase& c = GetParam();
  testing::ScriptedHost host;
  for (const uint8_t key : c.keys) host.type({key});
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  // Text already on the screen is neither read nor erased beyond the typing.
  console.GotoXY(c.column, c.row);
  // Six marks in colour 7 lie under the field, so a cell that still holds ~ with 0x07 shows that
  // neither typing nor Backspace touched it.
  console.Write("~~~~~~");
  console.GotoXY(c.column, c.row);
  // The old contents must not survive: a field that appended would give "staleabc" for the Word
  // case.
  std::string text = "stale";
  ReadField(console, c.limit, text);
  EXPECT_EQ(text, c.result);
  EXPECT_EQ(console.WhereX(), c.end_column);
  EXPECT_EQ(console.WhereY(), c.end_row);
  EXPECT_EQ(console.TextAttr() & 0x0F, 11);
  for (const Cell& cell : c.cells) {
    EXPECT_EQ(console.char_at(cell.column, cell.row), cell.ch) << cell.column << "," << cell.row;
    EXPECT_EQ(console.attr_at(cell.column, cell.row), cell.attr) << cell.column << "," << cell.row;
  }
  // A bell that is stored sounds once; one that arrives when the field is full is dropped without
  // a sound.
  EXPECT_EQ(static_cast<int>(host.bells_at_ms.size()), c.bells);
  EXPECT_EQ(host.keys_left(), 0u) << "the field ended before its last key";
}

constexpr uint8_t kBs = kKeyBackspace;
constexpr uint8_t kCr = kKeyEnter;

// clang-format off
const FieldCase kFieldCases[] = {
    {"Word", 20, 11, 3, {'a', 'b', 'c', kCr}, "abc", 14, 3,
     {{11, 3, 'a', 0x0B}, {13, 3, 'c', 0x0B}, {14, 3, '~', 0x07}}},
    {"EnterOnEmptyFieldDoesNothing", 20, 11, 3, {kCr, kCr, 'a', kCr}, "a", 12, 3,
     {{11, 3, 'a', 0x0B}, {12, 3, '~', 0x07}}},
    {"BackspaceOnEmptyFieldDoesNothing", 20, 11, 3, {kBs, kBs, 'a', kCr}, "a", 12, 3,
     {{10, 3, ' ', 0x07}, {11, 3, 'a', 0x0B}, {12, 3, '~', 0x07}}},
    {"LimitThreeTakesTwo", 3, 35, 3, {'1', '2', '3', '4', kCr}, "12", 37, 3,
     {{35, 3, '1', 0x0B}, {36, 3, '2', 0x0B}, {37, 3, '~', 0x07}}},
    {"BackspaceFreesRoom", 3, 35, 3, {'1', '2', '3', kBs, '4', '5', kCr}, "14", 37, 3,
     {{36, 3, '4', 0x0B}, {37, 3, '~', 0x07}}},
    {"SurplusBellIsDroppedSilently", 3, 35, 3, {'1', '2', 7, kCr}, "12", 37, 3, {}, 0},
    {"BackspaceThenRetype", 20, 11, 3, {'x', 'y', kBs, 'z', kCr}, "xz", 13, 3,
     {{11, 3, 'x', 0x0B}, {12, 3, 'z', 0x0B}, {13, 3, '~', 0x07}}},
    {"BackspaceLeavesABlueBlank", 20, 11, 3, {'x', 'y', kBs, kCr}, "x", 12, 3,
     {{12, 3, ' ', 0x01}, {13, 3, '~', 0x07}}},
    {"LeftArrowIsTwoCharacters", 20, 11, 3, {0, kScanLeft, kCr}, "\0K"s, 13, 3,
     {{11, 3, 0, 0x0B}, {12, 3, 'K', 0x0B}}},
    {"BackspaceRemovesThemOneAtATime", 20, 11, 3, {0, kScanLeft, kBs, kBs, 'a', kCr}, "a", 12, 3,
     {{11, 3, 'a', 0x0B}, {12, 3, ' ', 0x01}}},
    {"TabAndEscapeAreStoredAsGlyphs", 20, 11, 3, {kKeyTab, kKeyEscape, kCr}, "\t\x1b", 13, 3,
     {{11, 3, 9, 0x0B}, {12, 3, 27, 0x0B}}},
    {"BellSoundsAndDoesNotMove", 20, 11, 3, {'a', 7, 'b', kCr}, "a\ab", 13, 3,
     {{11, 3, 'a', 0x0B}, {12, 3, 'b', 0x0B}}, 1},
    {"LineFeedMovesDown", 20, 11, 3, {'a', 10, 'b', kCr}, "a\nb", 13, 4,
     {{11, 3, 'a', 0x0B}, {12, 4, 'b', 0x0B}, {12, 3, '~', 0x07}}},
    {"TextPastColumnEightyContinuesBelow", 34, 78, 3, {'a', 'b', 'c', 'd', kCr}, "abcd", 2, 4,
     {{78, 3, 'a', 0x0B}, {80, 3, 'c', 0x0B}, {1, 4, 'd', 0x0B}}},
    {"BackspaceAfterColumnEightyBlanksColumnOne", 34, 79, 3, {'a', 'b', kBs, kCr}, "a", 1, 4,
     {{79, 3, 'a', 0x0B}, {80, 3, 'b', 0x0B}, {1, 4, ' ', 0x01}}},
    {"FullBuffer", 81, 1, 3,
     [] {
       // 81 keys against a limit of 81: eighty are kept and the last is dropped. From column 1
       // they fill row 3 exactly, so the cursor ends on column 1 of row 4, still a plain blank.
       std::vector<uint8_t> keys(81, 'w');
       keys.push_back(kCr);
       return keys;
     }(),
     std::string(80, 'w'), 1, 4,
     {{80, 3, 'w', 0x0B}, {1, 4, ' ', 0x07}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ReadFieldCases, ::testing::ValuesIn(kFieldCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadField, AfterBackspaceTheCursorStandsOnTheBlankedCell) {
  testing::ScriptedHost script;
  script.type("xy");
  script.type({kKeyBackspace});
  script.type("z\r");
  std::vector<std::pair<int, int>> cursor_at_reads;
  std::vector<uint8_t> cell_12_at_reads;
  // The state has to be caught at each key read, because z overwrites the blanked cell before
  // ReadField returns.
  script.on_wait_key = [&](const testing::ScriptedHost& seen) {
    cursor_at_reads.emplace_back(seen.presented_column, seen.presented_row);
    cell_12_at_reads.push_back(seen.presented_attr(12, 3));
  };
  Console console(script);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(11, 3);
  std::string text;
  ReadField(console, 20, text);
  EXPECT_EQ(text, "xz");
  // Reads: x at 11, y at 12, Backspace at 13, z at 12 (the blank in colour 1).
  ASSERT_EQ(cursor_at_reads.size(), 5u);
  // Index 3 is the fourth read, the one that follows x, y and Backspace.
  EXPECT_EQ(cursor_at_reads[3], std::make_pair(12, 3));
  EXPECT_EQ(cell_12_at_reads[3], 0x01);
  EXPECT_EQ(script.presented_char(12, 3), 'z');
}

// 0x2B is background 2 in the high nibble (0x20) plus colour 11 (0x0B). The field replaces text
// colour 4, keeps the background and leaves both in force when it ends.
TEST(ReadField, KeepsTheBackgroundAndEchoesInLightCyan) {
  testing::ScriptedHost host;
  host.type("q\r");
  Console console(host);
  console.TextBackground(2);
  console.TextColor(4);
  console.GotoXY(5, 5);
  std::string text;
  ReadField(console, 5, text);
  EXPECT_EQ(console.attr_at(5, 5), 0x2B);
  EXPECT_EQ(console.TextAttr(), 0x2B);
}

// Writing a at column 80 of row 25 scrolls the screen up one row, so a ends on row 24 and b goes
// to column 1 of the new row 25.
TEST(ReadField, TypingOnTheLastCellScrollsTheScreen) {
  testing::ScriptedHost host;
  host.type("ab\r");
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(1, 1);
  console.Write("top");
  console.GotoXY(80, 25);
  std::string text;
  ReadField(console, 10, text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(console.char_at(80, 24), 'a');
  EXPECT_EQ(console.char_at(1, 25), 'b');
  EXPECT_NE(console.char_at(1, 1), 't');  // row 1 went off the top
}

// A limit of 1 would leave room for no character, and 82 is one above the 81 that the FullBuffer
// case accepts.
TEST(ReadField, LimitsOutsideTheBufferAreRefused) {
  testing::ScriptedHost host;
  Console console(host);
  std::string text;
  EXPECT_THROW(ReadField(console, 1, text), std::invalid_argument);
  EXPECT_THROW(ReadField(console, 82, text), std::invalid_argument);
}

}  // namespace
}  // namespace appgen

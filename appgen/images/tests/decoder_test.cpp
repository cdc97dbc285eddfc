/*
 * Runs the screen decoder over small handwritten images and compares the whole page with an
 * expected one, so a missing write and a stray write both fail. A table lists image bytes and the
 * cells they should change; one parameterised test applies those cells to a marked page, decodes
 * the image into a second marked page and compares the two. The remaining tests check that no
 * decoder state carries over between calls, which scan lines hide and show the cursor, and that
 * drawing a stored image through a console keeps its cursor position and colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appgen/console/testing/scripted_host.h"
#include "appgen/images/screens.h"

namespace appgen {
namespace {

// A page whose every cell holds this, so that cells an image leaves alone show.
constexpr uint8_t kUntouchedCharacter = 0x01;
// No case in the table draws character 0x01 or attribute 0x5A, so a marked cell can't be mistaken
// for a drawn one.
constexpr uint8_t kUntouchedAttribute = 0x5A;

VideoPage untouched_page() {
  VideoPage page{};
  for (size_t i = 0; i < page.size(); i += 2) {
    page[i] = kUntouchedCharacter;
    page[i + 1] = kUntouchedAttribute;
  }
  return page;
}

// `count` cells from (column, row) on, in screen order, holding one cell value.
struct Span {
  // Columns and rows count from 1. A count may run past column 80: 256 cells from (1, 1) fill
  // three rows and 16 cells of row 4, so the next cell is (17, 4).
  int column = 1;
  int row = 1;
  int count = 1;
  uint8_t character = 0;
  uint8_t attribute = 0;
};

struct DecodeCase {
  std::string name;
  std::vector<uint8_t> image;
  std::vector<Span> written;  // every other cell keeps what it held
  // LengthCutsARunShort passes 3 of its 4 bytes: after code 26 one byte is left where a character
  // run needs two, so nothing of the run is drawn.
  size_t length = SIZE_MAX;   // bytes given to the decoder; SIZE_MAX: all of them
};

// The parentheses matter: they select the constructor that fills with `count` copies, where braces
// would ask for a two-element list.
std::vector<uint8_t> repeat(uint8_t byte, int count) { return std::vector<uint8_t>(count, byte); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<DecodeCase>& decode_cases() {
  // Attributes are traced byte by byte. For {27, 12, 18, 'a'}, blink gives 0x80, foreground 12
  // gives 0x8C, and background 2 replaces bits 4 to 6, giving 0xAC.
  static const std::vector<DecodeCase> cases = {
      {"EmptyImage", {}, {}},
      {"CharactersStartBlackOnBlackAtTheTopLeft",
       {'A', 'B'},
       {{1, 1, 1, 'A', 0x00}, {2, 1, 1, 'B', 0x00}}},
      {"CharacterCodes32And255AreDrawn", {' ', 255}, {{1, 1, 1, ' ', 0x00}, {2, 1, 1, 255, 0x00}}},
      {"SpaceRunByteZeroWritesOneCell", {14, 25, 0}, {{1, 1, 1, ' ', 0x0E}}},
      {"SpaceRunByte255Writes256Cells",
       {25, 255, 'x'},
       {{1, 1, 256, ' ', 0x00}, {17, 4, 1, 'x', 0x00}}},
      {"CharacterRunByteZeroWritesOneCell", {26, 0, 'k'}, {{1, 1, 1, 'k', 0x00}}},
      {"CharacterRunByte255Writes256Cells", {26, 255, 'z'}, {{1, 1, 256, 'z', 0x00}}},
      {"CharacterRunTakesAnyByteAsItsCharacter",
       {26, 2, 24, 26, 1, 7},
       {{1, 1, 3, 24, 0x00}, {4, 1, 2, 7, 0x00}}},
      {"ForegroundKeepsBackground", {17, 12, 'a'}, {{1, 1, 1, 'a', 0x1C}}},
      {"BackgroundKeepsForegroundAndBlink", {27, 12, 18, 'a'}, {{1, 1, 1, 'a', 0xAC}}},
      {"ForegroundKeepsBlink", {27, 12, 'a'}, {{1, 1, 1, 'a', 0x8C}}},
      {"BlinkTogglesBackOff", {4, 27, 'a', 27, 'b'}, {{1, 1, 1, 'a', 0x84}, {2, 1, 1, 'b', 0x04}}},
      {"LaterCodesReplaceTheirHalf", {3, 21, 9, 16, 'q'}, {{1, 1, 1, 'q', 0x09}}},
      {"Codes28To31DoNothing",
       {28, 29, 'a', 30, 31, 'b'},
       {{1, 1, 1, 'a', 0x00}, {2, 1, 1, 'b', 0x00}}},
      {"NewLineStartsTheRowBelowTheLineStart",
       {'a', 24, 'b'},
       {{1, 1, 1, 'a', 0x00}, {1, 2, 1, 'b', 0x00}}},
      // 100 cells run over into row 2; the new line still goes to row 2,
      // column 1, below where the line started, not below the position.
      {"NewLineAfterALongRow",
       {26, 99, '-', 24, 'b'},
       {{1, 1, 80, '-', 0x00}, {1, 2, 1, 'b', 0x00}, {2, 2, 19, '-', 0x00}}},
      {"RowsContinueIntoTheNextRow",
       repeat(24, 2) + std::vector<uint8_t>{25, 79, 'e', 'f'},
       {{1, 3, 80, ' ', 0x00}, {1, 4, 1, 'e', 0x00}, {2, 4, 1, 'f', 0x00}}},
      {"WritesPastThePageAreDropped",
       repeat(24, 24) + std::vector<uint8_t>{26, 255, 'z', 'y'},
       {{1, 25, 80, 'z', 0x00}}},
      {"NewLinesFarBelowThePageWriteNothing",
       repeat(24, 300) + std::vector<uint8_t>{'q', 26, 9, 'r', 25, 3},
       {}},
      {"TruncatedSpaceRunEndsTheImage", {'a', 25}, {{1, 1, 1, 'a', 0x00}}},
      {"TruncatedCharacterRunEndsTheImage", {'a', 26, 5}, {{1, 1, 1, 'a', 0x00}}},
      {"LengthEndsTheImage", {'a', 'b', 'c'}, {{1, 1, 1, 'a', 0x00}, {2, 1, 1, 'b', 0x00}}, 2},
      {"LengthCutsARunShort", {'a', 26, 5, 'x'}, {{1, 1, 1, 'a', 0x00}}, 3},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. It puts the case name in failure messages.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WritesExactlyTheExpectedCells) {
  const DecodeCase& c = GetParam();
  VideoPage expected = untouched_page();
  for (const Span& span : c.written) {
    // Turns the 1-based position into a cell index: (17, 4) becomes 3 * 80 + 16 = 256.
    const int first = (span.row - 1) * kScreenColumns + (span.column - 1);
    for (int cell = first; cell < first + span.count; ++cell) {
      expected[2 * cell] = span.character;
      expected[2 * cell + 1] = span.attribute;
    }
  }
  // The image sits in a buffer of its own length, so that a read past it
  // shows under the address sanitizer.
  const std::vector<uint8_t> image(c.image);
  VideoPage page = untouched_page();
  DrawScreenImage(page, image.data(), c.length == SIZE_MAX ? image.size() : c.length);
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const int column = cell % kScreenColumns + 1;
    const int row = cell / kScreenColumns + 1;
    // The assertion stops at the first wrong cell, so one shifted run doesn't report hundreds of
    // failures.
    ASSERT_EQ(page[2 * cell], expected[2 * cell])
        << "character at column " << column << ", row " << row;
    ASSERT_EQ(page[2 * cell + 1], expected[2 * cell + 1])
        << "attribute at column " << column << ", row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(decode_cases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& case_info) {
                           // The case name becomes part of the test name, so it must be unique and
                           // made of letters, digits or underscores.
                           return case_info.param.name;
                         });

TEST(DecodeTest, EveryImageStartsBlackOnBlackAtTheTopLeft) {
  VideoPage page = untouched_page();
  const std::vector<uint8_t> first = {24, 24, 12, 18, 27, 'a'};
  const std::vector<uint8_t> second = {'b'};
  // This image leaves the decoder on row 3 with attribute 0xAC. The second one must still draw at
  // the first cell with 0x00, since position and attribute live within a single call.
  DrawScreenImage(page, first.data(), first.size());
  DrawScreenImage(page, second.data(), second.size());
  EXPECT_EQ(page[0], 'b');
  EXPECT_EQ(page[1], 0x00);
  EXPECT_EQ(page[2 * 2 * kScreenColumns], 'a');
  EXPECT_EQ(page[2 * 2 * kScreenColumns + 1], 0xAC);
}

TEST(CursorShapeTest, HideAndShowSetTheBiosScanLines) {
  testing::ScriptedHost host;
  Console console(host);
  HideCursor(console);
  EXPECT_EQ(console.cursor_shape().start_line, 1);
  EXPECT_EQ(console.cursor_shape().end_line, 0);
  EXPECT_FALSE(host.presented_shape.visible());
  ShowCursor(console);
  EXPECT_EQ(console.cursor_shape().start_line, 12);
  EXPECT_EQ(console.cursor_shape().end_line, 13);
  EXPECT_TRUE(host.presented_shape.visible());
}

TEST(StoredScreenTest, DrawingShowsTheImageAndKeepsCursorAndColour) {
  testing::ScriptedHost host;
  Console console(host);
  console.TextColor(11);
  console.TextBackground(1);
  console.GotoXY(30, 20);
  // Counted after the setup calls, so that a presentation they cause can't satisfy the check
  // below.
  const int presents_before = host.present_count;
  draw_stored_screen(console, StoredScreen::kMenu);
  EXPECT_GT(host.present_count, presents_before);
  EXPECT_EQ(host.presented_char(16, 4), 218);  // the frame's top left corner
  EXPECT_EQ(console.WhereX(), 30);
  EXPECT_EQ(console.WhereY(), 20);
  // Background 1 in the high half and foreground 11 in the low half make 0x1B.
  EXPECT_EQ(console.TextAttr(), 0x1B);
}

}  // namespace
}  // namespace appgen

// The console's rules: writes and their control codes, wrap and scroll,
// colours, cursor moves, keys, pauses, cursor shapes and Ctrl-Break.
#include "appgen/console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appgen/console/testing/scripted_host.h"

namespace appgen {
namespace {

// A cell expected after the write. In the table, attribute 0x0B marks the case's own colour, 0x0E
// the marker text and 0x07 the cleared screen.
struct Cell {
  int column;
  int row;
  uint8_t ch;
  uint8_t attr;
};

struct WriteCase {
  // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
  // punctuation.
  const char* name;
  int start_column;
  int start_row;
  // A std::string rather than a C string, so that a case can hold a zero byte by giving the
  // length.
  std::string bytes;
  int end_column;
  int end_row;
  std::vector<Cell> cells;  // what must stand there afterwards
  int bells = 0;
};

// Googletest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class ConsoleWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ConsoleWrites, FollowTheRules) {
  const WriteCase& c = GetParam();
  testing::ScriptedHost host;
  Console console(host);
  // Fixes the background cells at 0x07, so that a cell the case did not write can be told from one
  // it did.
  console.TextColor(7);
  console.ClrScr();
  // Row 25 is marked so that a scroll shows where it went.
  console.GotoXY(1, 25);
  console.TextColor(14);
  console.Write("bottom");
  // From here on the colour is 11 on black, 0x0B. Rows that a case scrolls in are blanked in this
  // colour too, not in the 0x07 of the cleared screen.
  console.TextColor(11);
  console.GotoXY(c.start_column, c.start_row);
  console.Write(c.bytes);
  EXPECT_EQ(console.WhereX(), c.end_column);
  EXPECT_EQ(console.WhereY(), c.end_row);
  // Cells not listed in the case are not checked here; the comparison with the presented page
  // below covers the whole screen, but only against the console's own copy.
  for (const Cell& cell : c.cells) {
    EXPECT_EQ(console.char_at(cell.column, cell.row), cell.ch) << cell.column << "," << cell.row;
    EXPECT_EQ(console.attr_at(cell.column, cell.row), cell.attr) << cell.column << "," << cell.row;
  }
  EXPECT_EQ(static_cast<int>(host.bells_at_ms.size()), c.bells);
  // The host was shown the result.
  EXPECT_EQ(host.presented, console.video());
  // The cursor is presented apart from the page, so it needs its own check: a write that moved it
  // without a refresh would pass the WhereX test and fail here.
  EXPECT_EQ(host.presented_column, c.end_column);
  EXPECT_EQ(host.presented_row, c.end_row);
}

// clang-format off
const WriteCase kWriteCases[] = {
    {"PlainText", 5, 3, "ab", 7, 3, {{5, 3, 'a', 0x0B}, {6, 3, 'b', 0x0B}, {7, 3, ' ', 0x07}}},
    {"BellSoundsWithoutMoving", 5, 3, "a\ab", 7, 3, {{5, 3, 'a', 0x0B}, {6, 3, 'b', 0x0B}}, 1},
    {"BackspaceMovesLeftWithoutErasing", 5, 3, "ab\b", 6, 3, {{6, 3, 'b', 0x0B}}},
    {"BackspaceStopsAtColumnOne", 1, 3, "\b\bx", 2, 3, {{1, 3, 'x', 0x0B}}},
    {"BackspaceDoesNotLeaveTheRow", 1, 4, "\b", 1, 4, {}},
    {"LineFeedKeepsTheColumn", 5, 3, "a\nb", 7, 4, {{5, 3, 'a', 0x0B}, {6, 4, 'b', 0x0B}}},
    {"CarriageReturnToColumnOne", 5, 3, "ab\rc", 2, 3, {{1, 3, 'c', 0x0B}, {5, 3, 'a', 0x0B}}},
    {"ZeroIsAGlyph", 5, 3, std::string("\0", 1), 6, 3, {{5, 3, 0, 0x0B}}},
    {"OtherControlCodesAreGlyphs", 5, 3, "\t\x1b\x01", 8, 3,
     {{5, 3, 9, 0x0B}, {6, 3, 27, 0x0B}, {7, 3, 1, 0x0B}}},
    {"HighBytesAreGlyphs", 5, 3, "\xC0\xFE", 7, 3, {{5, 3, 0xC0, 0x0B}, {6, 3, 0xFE, 0x0B}}},
    {"ColumnEightyWrapsToNextRow", 79, 3, "abc", 2, 4,
     {{79, 3, 'a', 0x0B}, {80, 3, 'b', 0x0B}, {1, 4, 'c', 0x0B}}},
    {"LastCellWrapsAndScrolls", 80, 25, "z", 1, 25,
     {{80, 24, 'z', 0x0B}, {1, 24, 'b', 0x0E}, {1, 25, ' ', 0x0B}, {80, 25, ' ', 0x0B}}},
    {"LineFeedOnLastRowScrolls", 3, 25, "\n", 3, 25, {{1, 24, 'b', 0x0E}, {1, 25, ' ', 0x0B}}},
    {"CarriageReturnLineFeedOnLastRow", 10, 25, "\r\nq", 2, 25,
     {{1, 24, 'b', 0x0E}, {1, 25, 'q', 0x0B}, {2, 25, ' ', 0x0B}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ConsoleWrites, ::testing::ValuesIn(kWriteCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Console, ClearScreenUsesTheCurrentColoursAndHomesTheCursor) {
  testing::ScriptedHost host;
  Console console(host);
  console.GotoXY(40, 12);
  console.Write("x");
  console.TextColor(14);
  console.TextBackground(1);
  console.ClrScr();
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(console.char_at(column, row), ' ');
      // Background 1 shifted left by four bits is 0x10, and foreground 14 is 0x0E, together 0x1E.
      ASSERT_EQ(console.attr_at(column, row), 0x1E);
    }
  }
  EXPECT_EQ(host.presented, console.video());
}

TEST(Console, GotoOutsideTheScreenIsIgnored) {
  testing::ScriptedHost host;
  Console console(host);
  console.GotoXY(10, 5);
  // Steps just past each of the four edges, then outside on both axes. The starting position must
  // survive each call whole: a bad row must not let a good column through.
  for (const auto& [column, row] :
       std::vector<std::pair<int, int>>{{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}}) {
    console.GotoXY(column, row);
    EXPECT_EQ(console.WhereX(), 10);
    EXPECT_EQ(console.WhereY(), 5);
  }
  // The far corner is still inside, which pins the upper limits as inclusive.
  console.GotoXY(80, 25);
  EXPECT_EQ(console.WhereX(), 80);
  EXPECT_EQ(console.WhereY(), 25);
}

TEST(Console, ColoursChangeOnlyTheirHalfOfTheAttribute) {
  testing::ScriptedHost host;
  Console console(host);
  EXPECT_EQ(console.TextAttr(), 0x07);
  console.TextBackground(3);
  EXPECT_EQ(console.TextAttr(), 0x37);
  console.TextColor(12);
  EXPECT_EQ(console.TextAttr(), 0x3C);
  console.TextBackground(0);
  EXPECT_EQ(console.TextAttr(), 0x0C);
  // Out-of-range values keep to their half.
  console.TextColor(0x1F);
  // 0x1F is cut to its low four bits, 0x0F, so the extra bit does not leak into the background.
  EXPECT_EQ(console.TextAttr(), 0x0F);
  console.TextBackground(9);
  // 9 is cut to three bits, 1, so the blink bit stays clear: 0x10 with the foreground 0x0F gives
  // 0x1F.
  EXPECT_EQ(console.TextAttr(), 0x1F);
}

TEST(Console, WriteLnGoesToColumnOneOfTheNextRow) {
  testing::ScriptedHost host;
  Console console(host);
  console.ClrScr();
  console.GotoXY(30, 7);
  console.WriteLn("ab");
  EXPECT_EQ(console.char_at(30, 7), 'a');
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 8);
  // Now the line end falls on the last row, where the cursor cannot go down and the page moves up
  // instead.
  console.GotoXY(30, 25);
  console.WriteLn();
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 25);
  EXPECT_EQ(console.char_at(30, 24), ' ');  // the 'a' scrolled from row 7 to 6
  EXPECT_EQ(console.char_at(30, 6), 'a');
}

TEST(Console, ExtendedKeysComeAsZeroThenScanCode) {
  testing::ScriptedHost host;
  host.type("a");
  host.type_extended(kScanLeft);
  host.type({kKeyEnter});
  Console console(host);
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_TRUE(console.KeyPressed());  // the test leaves the key waiting
  EXPECT_EQ(console.ReadKey(), 'a');
  // The two halves of an extended key take two reads; a caller that gets 0 has to read again for
  // the scan code.
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), kScanLeft);
  EXPECT_EQ(console.ReadKey(), kKeyEnter);
  EXPECT_FALSE(console.KeyPressed());
}

TEST(Console, KeysArriveOnTheVirtualClock) {
  testing::ScriptedHost host;
  host.type_at(120, "k");
  Console console(host);
  int pauses = 0;
  // The polls at 0, 50 and 100 ms find nothing, and the one at 150 ms finds the key that arrived
  // at 120, hence three pauses.
  while (!console.KeyPressed()) {
    console.Delay(50);
    ++pauses;
  }
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(host.now_ms(), 150);
  EXPECT_EQ(console.ReadKey(), 'k');
}

TEST(Console, ReadKeyWaitsUntilTheKeyArrives) {
  testing::ScriptedHost host;
  host.type_at(5000, "k");
  Console console(host);
  EXPECT_EQ(console.ReadKey(), 'k');
  // The wait moves the clock straight to the key's arrival, so no real time passes.
  EXPECT_EQ(host.now_ms(), 5000);
}

TEST(Console, WaitingForMoreKeysThanScriptedThrows) {
  testing::ScriptedHost host;
  Console console(host);
  // The script is empty, so the host throws at once and leaves the clock at 0 for the loop below.
  EXPECT_THROW(console.ReadKey(), testing::ScriptExhausted);
  // A polling loop that never sees a key ends at the virtual time limit.
  host.time_limit_ms = 1000;
  // Twenty pauses bring the clock to exactly 1000 ms, which is still allowed; the next one reaches
  // 1050 and throws.
  EXPECT_THROW(while (!console.KeyPressed()) console.Delay(50), testing::ScriptExhausted);
}

TEST(Console, CursorShapeReachesTheHost) {
  testing::ScriptedHost host;
  Console console(host);
  // A start line above the end line is the hidden form, 1 > 0; the next call uses 12 and 13 and
  // shows the cursor.
  console.set_cursor_type(1, 0);
  EXPECT_FALSE(host.presented_shape.visible());
  console.set_cursor_type(12, 13);
  EXPECT_TRUE(host.presented_shape.visible());
  EXPECT_EQ(host.presented_shape.start_line, 12);
  EXPECT_EQ(host.presented_shape.end_line, 13);
}

// Ctrl-Break: the next screen write or key read prints "^C" and a line end,
// empties the key buffer and ends the program with 255.
struct BreakCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*action)(Console&);
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class ConsoleBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ConsoleBreak, EndsTheProgramWithTheBreakMark) {
  testing::ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(5, 10);
  // The keys are scripted ahead of the break at the same virtual time, so they are already waiting
  // when the break is seen and there is something to flush.
  host.type("queued");
  host.press_break();
  // A key test alone does not end the program.
  EXPECT_TRUE(console.KeyPressed());
  try {
    GetParam().action(console);
    // Reached only if the action returns normally. An exception of another type is not caught
    // below and fails the test as well.
    FAIL() << "the program went on after Ctrl-Break";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  EXPECT_EQ(host.presented_text(5, 10, 2), "^C");
  // The cell after the mark is still blank, so none of the action's own output followed it.
  EXPECT_EQ(host.presented_char(7, 10), ' ');
  EXPECT_EQ(host.presented_column, 1);
  EXPECT_EQ(host.presented_row, 11);
  // Counts waiting and still scripted keys, so 0 shows that all six letters of "queued" were
  // dropped.
  EXPECT_EQ(host.keys_left(), 0u);
}

// One entry for each direct way into the break check. WriteLn with a text has none, as it starts
// with the string Write.
const BreakCase kBreakCases[] = {
    {"WriteCharacter", [](Console& console) { console.Write('x'); }},
    {"WriteString", [](Console& console) { console.Write("text"); }},
    {"WriteLine", [](Console& console) { console.WriteLn(); }},
    {"ReadKey", [](Console& console) { console.ReadKey(); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ConsoleBreak, ::testing::ValuesIn(kBreakCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The check before the wait passes at 0 ms. The host then moves the clock to 300, sees the break
// and returns code 0, and the check after the wait throws before that 0 can reach the caller as a
// key.
TEST(Console, BreakDuringAKeyWaitEndsThatRead) {
  testing::ScriptedHost host;
  host.press_break_at(300);
  Console console(host);
  console.GotoXY(1, 3);
  try {
    console.ReadKey();
    FAIL() << "the read returned after Ctrl-Break";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  EXPECT_EQ(host.presented_text(1, 3, 2), "^C");
  EXPECT_EQ(host.now_ms(), 300);
}

}  // namespace
}  // namespace appgen

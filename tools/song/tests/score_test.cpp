// Reading the score text and writing it into a module.
#include "tools/song/score.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tools/song/instruments.h"
#include "tools/song/module_writer.h"

namespace song {
namespace {

// Gives a row of four blank cells under its two-digit number. The buffer takes two digits and the
// terminator, which is enough for rows 1 to 63.
std::string empty_row(int row) {
  char number[4];
  std::snprintf(number, sizeof number, "%02d", row);
  return std::string(number) + " | --- .. ... | --- .. ... | --- .. ... | --- .. ...\n";
}

// A score with one pattern whose row 0 is `first_row` (without its number).
std::string score_with_first_row(const std::string& first_row,
                                 const std::string& order = "order 0 0",
                                 const std::string& pattern = "pattern 0") {
  std::string text = order + "\n" + pattern + "\n00 | " + first_row + "\n";
  for (int row = 1; row < 64; ++row) text += empty_row(row);
  return text;
}

// The row ends in a # comment, while F#3 in the same row has a # inside its note name, so the
// reader must tell the two apart.
TEST(Score, ReadsNotesSamplesAndEffects) {
  const Score score = parse_score(
      score_with_first_row("C-1 01 F03 | F#3 07 C20 | B-3 31 ... | --- .. C00  # comment"), "test");
  ASSERT_EQ(score.order, (std::vector<uint8_t>{0, 0}));
  ASSERT_EQ(score.patterns.size(), 1u);
  const Pattern& p = score.patterns[0];
  // Notes count semitones from C-1 = 1, twelve to an octave: F#3 is 2 * 12 + 6 + 1 = 31 and B-3 is
  // 2 * 12 + 11 + 1 = 36.
  EXPECT_EQ(p[0].note, 1);
  EXPECT_EQ(p[0].sample, 1);
  // An effect is three hex digits, the first the command and the other two the parameter, so C20
  // gives 0xC and 0x20, which is 32. Sample numbers are decimal: 31 reads as 31.
  EXPECT_EQ(p[0].command, 0xF);
  EXPECT_EQ(p[0].parameter, 3);
  EXPECT_EQ(p[1].note, 31);
  EXPECT_EQ(p[1].sample, 7);
  EXPECT_EQ(p[1].command, 0xC);
  EXPECT_EQ(p[1].parameter, 0x20);
  EXPECT_EQ(p[2].note, 36);
  EXPECT_EQ(p[2].sample, 31);
  // A cell without a note still keeps its effect.
  EXPECT_EQ(p[3].note, 0);
  EXPECT_EQ(p[3].command, 0xC);
  EXPECT_EQ(p[3].parameter, 0);
}

// One malformed score, a short description for the failure messages and the place where
// parse_score must report it.
struct BadScore {
  const char* what;
  std::string text;
  int line;  // the line the error names
};

// GoogleTest finds this through the type's namespace and prints the short description as the
// parameter in place of the whole score.
void PrintTo(const BadScore& c, std::ostream* out) { *out << c.what; }

class ScoreErrors : public ::testing::TestWithParam<BadScore> {};

// Only std::runtime_error is caught here. Another exception type, such as std::out_of_range from a
// number conversion, would escape and fail the case, so oversized numbers must be reported in the
// same form as other mistakes.
TEST_P(ScoreErrors, AreReportedWithTheLine) {
  try {
    parse_score(GetParam().text, "score.txt");
    FAIL() << "accepted " << GetParam().what;
  } catch (const std::runtime_error& error) {
    const std::string where = "score.txt:" + std::to_string(GetParam().line) + ": ";
    EXPECT_EQ(std::string(error.what()).rfind(where, 0), 0u) << error.what();
  }
}

// The four cells a row needs, without the row number, for cases that build or replace a row
// themselves.
const std::string kEmptyCells = "--- .. ... | --- .. ... | --- .. ... | --- .. ...";
// A score whose row 0 holds `cell` in channel 0.
std::string score_with_first_cell(const std::string& cell) {
  return score_with_first_row(cell + " | --- .. ... | --- .. ... | --- .. ...");
}
// The score_with_first_row scores: order on line 1, pattern on line 2, row 0
// on line 3; an error found at the end names the last line, 66.
constexpr int kFirstRowLine = 3;
// Two header lines and 64 rows make 66. Faults that show only once the whole text is read, such as
// an order naming a pattern that never came, are expected here.
constexpr int kLastLine = 66;

// The cases go cell by cell, then through row numbers, the order and the pattern numbers. Numbers
// are tried below their range, above it and beyond an int, since each can fail at a different step
// of reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreErrors,
    ::testing::Values(
        BadScore{"a note above the third octave", score_with_first_cell("C-4 01 ..."),
                 kFirstRowLine},
        BadScore{"an unknown note name", score_with_first_cell("H-2 01 ..."), kFirstRowLine},
        BadScore{"a note without a sample", score_with_first_cell("C-2 .. ..."), kFirstRowLine},
        BadScore{"sample 32", score_with_first_cell("C-2 32 ..."), kFirstRowLine},
        BadScore{"sample 0", score_with_first_cell("C-2 00 ..."), kFirstRowLine},
        BadScore{"a sample number too large for an int",
                 score_with_first_cell("C-2 99999999999 ..."), kFirstRowLine},
        BadScore{"a bad effect digit", score_with_first_cell("C-2 01 CG0"), kFirstRowLine},
        BadScore{"an effect command above F", score_with_first_cell("C-2 01 G00"), kFirstRowLine},
        BadScore{"an effect of two digits", score_with_first_cell("C-2 01 C2"), kFirstRowLine},
        BadScore{"an effect of four digits", score_with_first_cell("C-2 01 C200"), kFirstRowLine},
        BadScore{"three cells", score_with_first_row("C-2 01 ... | --- .. ... | --- .. ..."),
                 kFirstRowLine},
        BadScore{
            "five cells",
            score_with_first_row("C-2 01 ... | --- .. ... | --- .. ... | --- .. ... | --- .. ..."),
            kFirstRowLine},
        BadScore{"a row number too large for an int",
                 "order 0\npattern 0\n99999999999 | " + kEmptyCells + "\n", kFirstRowLine},
        BadScore{"a negative row number", "order 0\npattern 0\n-1 | " + kEmptyCells + "\n",
                 kFirstRowLine},
        BadScore{"an order naming a missing pattern",
                 score_with_first_row(kEmptyCells, "order 0 1"), kLastLine},
        BadScore{"an order entry of 63", score_with_first_row(kEmptyCells, "order 0 63"), 1},
        BadScore{"an order entry too large for an int",
                 score_with_first_row(kEmptyCells, "order 0 99999999999"), 1},
        BadScore{"a negative order entry", score_with_first_row(kEmptyCells, "order 0 -1"), 1},
        BadScore{"an order entry that is no number", score_with_first_row(kEmptyCells, "order 0 x"),
                 1},
        BadScore{"129 order entries",
                 score_with_first_row(kEmptyCells,
                                      [] {
                                        // Builds the long order in place: 129 entries, one more
                                        // than the 128 the module's order table holds. The error
                                        // is expected at the end of the text, not on the order
                                        // line.
                                        std::string order = "order";
                                        for (int entry = 0; entry < 129; ++entry) order += " 0";
                                        return order;
                                      }()),
                 kLastLine},
        BadScore{"no order", score_with_first_row(kEmptyCells, ""), kLastLine},
        BadScore{"pattern 63", score_with_first_row(kEmptyCells, "order 0", "pattern 63"), 2},
        BadScore{"a pattern number too large for an int",
                 score_with_first_row(kEmptyCells, "order 0", "pattern 99999999999"), 2},
        BadScore{"a negative pattern number",
                 score_with_first_row(kEmptyCells, "order 0", "pattern -1"), 2},
        BadScore{"63 rows", "order 0\npattern 0\n00 | " + kEmptyCells + "\n", 3},
        BadScore{"a row out of sequence", "order 0\npattern 0\n01 | " + kEmptyCells + "\n", 3},
        BadScore{"a gap in the pattern numbers",
                 score_with_first_row(kEmptyCells, "order 1", "pattern 1"), kLastLine}));

// The build with the full set must succeed first, so that the later throw can come only from the
// removed sample. This relies on the instruments numbering exactly seven, which makes the last one
// the sample that the cell names.
TEST(ModuleWriter, RefusesANoteNamingASampleTheSongLacks) {
  Score score = parse_score(score_with_first_cell("C-2 07 ..."), "test");
  std::vector<SampleData> samples = synthesise_instruments();
  EXPECT_NO_THROW(build_module(score, samples));
  samples.pop_back();
  EXPECT_THROW(build_module(score, samples), std::runtime_error);
}

// Two tiny samples make the whole layout checkable by hand: the entry table, the reversed bytes,
// the padding and the entries left empty.
TEST(ModuleWriter, StoresSamplesBackToFrontWithTheirLoops) {
  Score score = parse_score(score_with_first_cell("C-2 01 ..."), "test");
  // Seven bytes with the loop starting at playing position 5. Stored back to front, the last index
  // is 6 and the loop restart is 6 - 5 = 1.
  SampleData looped{"looped", {0x80, 0x80, 0x80, 0x80, 1, 2, 3}, 64, 5};
  SampleData once{"once", {0x80, 0x80, 0x80, 0x80, 9}, 10, std::nullopt};
  const std::vector<uint8_t> module = build_module(score, {looped, once});
  // The header takes 0x1C0 = 448 bytes and the one pattern 64 rows * 4 channels * 4 bytes = 1024,
  // so the samples begin at 1472. Entries store positions in units of 16 bytes, here 92, low byte
  // first.
  const size_t data = 0x1C0 + 1024;
  // Samples of 7 and 5 bytes are each padded to 16, which adds 32 bytes.
  ASSERT_EQ(module.size(), data + 32);
  // Entry 1: data position, last index 6, volume, reserved, loop restart 1, loop flag.
  EXPECT_EQ(std::vector<uint8_t>(module.begin(), module.begin() + 10),
            (std::vector<uint8_t>{static_cast<uint8_t>(data / 16),
                                  static_cast<uint8_t>(data / 16 >> 8), 6, 0, 64, 0, 1, 0, 1, 0}));
  // The byte played last comes first, the lead-in comes last, and the final 0 is padding.
  EXPECT_EQ(std::vector<uint8_t>(module.begin() + data, module.begin() + data + 8),
            (std::vector<uint8_t>{3, 2, 1, 0x80, 0x80, 0x80, 0x80, 0}));
  // Entry 2: unlooped, so the loop restart is its last index.
  EXPECT_EQ(
      std::vector<uint8_t>(module.begin() + 10, module.begin() + 20),
      (std::vector<uint8_t>{static_cast<uint8_t>(data / 16 + 1), 0, 4, 0, 10, 0, 4, 0, 0, 0}));
  // The second sample starts on the next 16-byte boundary, again with the byte it plays last.
  EXPECT_EQ(module[data + 16], 9);
  // Entry 3 onwards: empty, pointing just past the end.
  EXPECT_EQ(std::vector<uint8_t>(module.begin() + 20, module.begin() + 30),
            (std::vector<uint8_t>{static_cast<uint8_t>(module.size() / 16), 0, 0, 0, 0, 0, 0xFF,
                                  0xFF, 0, 0}));
}

}  // namespace
}  // namespace song

// The credits text's form and the wave table's values.
#include "intro/data/credits_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace intro {
namespace {

std::vector<std::string> text_lines() {
  const std::span<const uint8_t> text = credits_text();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at + kCreditsLineLength < text.size(); at += kCreditsLineLength) {
    lines.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at),
                       text.begin() + static_cast<std::ptrdiff_t>(at + kCreditsLineLength));
  }
  return lines;
}

const std::string kBlankLine(kCreditsLineLength, '[');

TEST(CreditsText, Is87LinesOfElevenGlyphCharactersAndTheZero) {
  const std::span<const uint8_t> text = credits_text();
  // credits_text() refuses a text of another form; its length is the
  // stored one's own.
  ASSERT_EQ(text.size(), 87u * kCreditsLineLength + 1);
}

TEST(CreditsText, OpensWithThreeBlankLinesAndEndsWithBlankOnes) {
  const std::vector<std::string> lines = text_lines();
  ASSERT_EQ(lines.size(), 87u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], kBlankLine) << i;
  EXPECT_NE(lines[3], kBlankLine);
  // The line stored last is never shown; the ones before it clear the
  // column of the last words (three lines of text fill it).
  for (std::size_t i = lines.size() - 4; i < lines.size(); ++i) EXPECT_EQ(lines[i], kBlankLine);
}

TEST(CreditsText, EveryLineIsCentredAndLeavesTheLastPlaceBlank) {
  for (const std::string& line : text_lines()) {
    if (line == kBlankLine) continue;
    const std::size_t left = line.find_first_not_of('[');
    const std::size_t right = kCreditsLineLength - 1 - line.find_last_not_of('[');
    // An odd blank left over goes to the right.
    EXPECT_TRUE(right == left || right == left + 1) << line;
    // The last place stays blank: the right edge of the column can move in
    // faster than its margin, and a letter there would leave traces.
    EXPECT_GE(right, 1u) << line;
  }
}

TEST(CreditsText, NamesTheGroupAndEveryCredit) {
  const std::vector<std::string> lines = text_lines();
  const auto has = [&](const std::string& words) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(words) != std::string::npos;
    });
  };
  for (const char* words :
       {"QUORVANE", "PRODUCTION", "CODE", "MUSIC", "GRAPHICS", "OBJECTS", "DESIGN", "GREETINGS"}) {
    EXPECT_TRUE(has(words)) << words;
  }
}

struct TextCase {
  std::string bytes;
  bool valid;
};
void PrintTo(const TextCase& text, std::ostream* out) {
  if (text.bytes.empty()) *out << "(nothing)";
  for (const char c : text.bytes) *out << (c == 0 ? "<0>" : std::string(1, c));
}

class CreditsTextForm : public ::testing::TestWithParam<TextCase> {};

TEST_P(CreditsTextForm, IsRecognised) {
  std::vector<uint8_t> bytes(GetParam().bytes.begin(), GetParam().bytes.end());
  EXPECT_EQ(is_credits_text(bytes), GetParam().valid) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CreditsTextForm,
    ::testing::Values(TextCase{std::string("ABCDEFGHIJK") + '\0', true},
                      TextCase{std::string("[[[[[[[[[[[ZZZZZZZZZZZ") + '\0', true},
                      TextCase{std::string("ABCDEFGHIJ") + '\0', false},      // short line
                      TextCase{std::string("ABCDEFGHIJKL") + '\0', false},    // line and a bit
                      TextCase{"ABCDEFGHIJKL", false},                        // no 0 byte
                      TextCase{std::string(1, '\0'), false},                  // no line
                      TextCase{"", false},                                    //
                      TextCase{std::string("ABCDE FGHIJ") + '\0', false},     // a space
                      TextCase{std::string("ABCDE1FGHIJ") + '\0', false},     // a digit
                      TextCase{std::string("ABCDEaFGHIJ") + '\0', false},     // lower case
                      TextCase{std::string("ABCDE@FGHIJ") + '\0', false},     // below 'A'
                      TextCase{std::string("ABCDE\\FGHIJ") + '\0', false}));  // past '['

TEST(WaveTable, IsTheSineRoundedDownWithinOneUnit) {
  const WaveTable& wave = wave_table();
  int off_by_one = 0;
  for (int i = 0; i < kWaveEntries; ++i) {
    const double exact = 100.0 + 30.0 * std::sin(i * std::numbers::pi / 180.0);
    EXPECT_LE(wave[i], exact + 1e-9) << i;
    EXPECT_GT(wave[i], exact - 2.0) << i;
    if (wave[i] <= exact - 1.0 + 1e-9) ++off_by_one;
  }
  EXPECT_EQ(off_by_one, 2);
}

TEST(WaveTable, RunsFrom70At270To129At90) {
  const WaveTable& wave = wave_table();
  EXPECT_EQ(wave[90], 129);
  EXPECT_EQ(wave[270], 70);
  EXPECT_EQ(*std::max_element(wave.begin() + 1, wave.end()), 129);
  EXPECT_EQ(*std::min_element(wave.begin() + 1, wave.end()), 70);
  EXPECT_EQ(wave[180], 100);
  EXPECT_EQ(wave[30], 115);
}

}  // namespace
}  // namespace intro

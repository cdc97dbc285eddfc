/*
 * Parses the score text into the order table and the patterns. Lines are taken one at a time with
 * comments cut off, and the first word decides whether a line is an order, a pattern heading or a
 * row of the current pattern. Rows are split at the bars into cells, and cells into note, sample
 * and effect. Checks that need the whole score, such as gaps in the pattern numbers, wait until
 * the last line is read. Parse errors leave through one function that adds the source name and
 * line number.
 */
#include "tools/song/score.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace song {
namespace {

// Good for a single read(), since the reading position is not rewound. The text is only viewed, so
// it must outlive the reader.
class ScoreReader {
 public:
  ScoreReader(std::string_view text, const std::string& source_name)
      : text_(text), source_(source_name) {}

  Score read() {
    // Keyed by number, so the patterns may be given in any sequence.
    std::map<int, Pattern> patterns;
    int current = -1;
    int rows_read = 0;
    // Runs at each pattern heading and once more after the last line, as only then is a pattern
    // known to be complete.
    auto finish_pattern = [&] {
      if (current >= 0 && rows_read != kRowsPerPattern) {
        fail("pattern " + std::to_string(current) + " has " + std::to_string(rows_read) +
             " rows, not 64");
      }
    };
    Score score;
    while (next_line()) {
      std::istringstream words(line_);
      std::string first;
      if (!(words >> first)) continue;
      if (first == "order") {
        std::string number;
        while (words >> number) {
          const int pattern = read_number(number, 10);
          // Must precede the cast, which would turn 256 into pattern 0.
          if (pattern >= kMaxPatterns) fail("pattern number out of range in the order");
          score.order.push_back(static_cast<uint8_t>(pattern));
        }
      } else if (first == "pattern") {
        finish_pattern();
        std::string number, extra;
        if (!(words >> number) || (words >> extra)) fail("bad pattern number");
        current = read_number(number, 10);
        if (current >= kMaxPatterns) fail("bad pattern number");
        if (patterns.contains(current)) fail("pattern " + std::to_string(current) + " given twice");
        patterns[current] = Pattern{};
        rows_read = 0;
      } else {
        if (current < 0) fail("a row before the first pattern");
        if (rows_read == kRowsPerPattern)
          fail("more than 64 rows in pattern " + std::to_string(current));
        read_row(rows_read, patterns[current]);
        ++rows_read;
      }
    }
    finish_pattern();
    if (score.order.empty()) fail("no order");
    if (score.order.size() > kOrderEntries) fail("more than 128 order entries");
    // With n distinct numbers, finding each of 0 to n - 1 proves there is no gap: patterns 0 and 2
    // make n = 2, and the search fails at 1.
    for (int number = 0; number < static_cast<int>(patterns.size()); ++number) {
      if (!patterns.contains(number))
        fail("patterns must be numbered 0 to " + std::to_string(patterns.size() - 1));
      score.patterns.push_back(patterns[number]);
    }
    // Checked last because an order line may come before the patterns it names.
    for (uint8_t entry : score.order) {
      if (entry >= score.patterns.size())
        fail("the order plays pattern " + std::to_string(entry) + ", not given");
    }
    return score;
  }

 private:
  bool next_line() {
    // A newline at the very end of the text therefore yields no extra empty line.
    if (position_ >= text_.size()) return false;
    const size_t end = text_.find('\n', position_);
    line_ =
        std::string(text_.substr(position_, end == std::string_view::npos ? end : end - position_));
    position_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_number_;
    // A comment starts at a '#' that begins a word (F#3 is a note).
    for (size_t i = 0; i < line_.size(); ++i) {
      if (line_[i] == '#' && (i == 0 || line_[i - 1] == ' ' || line_[i - 1] == '\t')) {
        line_.erase(i);
        break;
      }
    }
    return true;
  }

  // Being noreturn lets read_note end in a call to it without returning a value.
  [[noreturn]] void fail(const std::string& message) const {
    throw std::runtime_error(source_ + ":" + std::to_string(line_number_) + ": " + message);
  }

  void read_row(int row, Pattern& pattern) {
    std::istringstream fields(line_);
    std::string part;
    std::getline(fields, part, '|');
    std::string number;
    if (!(std::istringstream(part) >> number) || read_number(number, 10) != row) {
      fail("expected row " + std::to_string(row));
    }
    for (int channel = 0; channel < kChannels; ++channel) {
      if (!std::getline(fields, part, '|')) fail("a row has four cells");
      // Cells lie row by row: row 2, channel 3 is cell 2 * 4 + 3 = 11. The caller keeps row below
      // 64.
      pattern[row * kChannels + channel] = read_cell(part);
    }
    // A closing bar is accepted if only blanks follow it; the carriage return of a CR LF line
    // ending counts as blank.
    if (std::getline(fields, part, '|') && part.find_first_not_of(" \t\r") != std::string::npos) {
      fail("a row has four cells");
    }
  }

  Cell read_cell(const std::string& text) {
    std::istringstream words(text);
    std::string note, sample, effect, extra;
    if (!(words >> note >> sample >> effect) || (words >> extra))
      fail("a cell is note, sample and effect");
    Cell cell;
    cell.note = read_note(note);
    if (sample != "..") {
      const int number = read_number(sample, 10);
      // The size test demands the leading zero: 01 is accepted, 1 is not.
      if (sample.size() != 2 || number < 1 || number > kSampleSlots)
        fail("bad sample number '" + sample + "'");
      cell.sample = static_cast<uint8_t>(number);
    }
    if (effect != "...") {
      if (effect.size() != 3) fail("bad effect '" + effect + "'");
      // The first digit is the command and the other two the parameter, so C20 gives command 12
      // and parameter 32. The length of three keeps both within a byte.
      cell.command = static_cast<uint8_t>(read_number(effect.substr(0, 1), 16));
      cell.parameter = static_cast<uint8_t>(read_number(effect.substr(1), 16));
    }
    if (cell.note != 0 && cell.sample == 0) fail("a note needs a sample");
    return cell;
  }

  uint8_t read_note(const std::string& text) {
    if (text == "---") return 0;
    static const std::string kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text.size() == 3 && text[2] >= '1' && text[2] <= '3') {
      for (size_t semitone = 0; semitone < 12; ++semitone) {
        if (text.compare(0, 2, kNames, 2 * semitone, 2) == 0) {
          // Each name fills two characters of kNames, and notes count from 1: F#3 is (3 - 1) * 12
          // + 6 + 1 = 31, and B-3 gives 36, the highest.
          return static_cast<uint8_t>((text[2] - '1') * 12 + static_cast<int>(semitone) + 1);
        }
      }
    }
    fail("bad note '" + text + "'");
  }

  // Digits only, no sign. A value too large for any field saturates at
  // kTooLarge, so that the caller's range check refuses it with its line.
  int read_number(const std::string& digits, int base) {
    static const std::string kDigits = "0123456789ABCDEF";
    constexpr int kTooLarge = 1 << 20;
    int value = 0;
    for (char c : digits) {
      const size_t digit = kDigits.find(c);
      // The base test refuses A to F in decimal fields. Lower-case hex digits are not in the table
      // and fail too.
      if (digit == std::string::npos || static_cast<int>(digit) >= base)
        fail("bad number '" + digits + "'");
      // Clamping at every digit also keeps the product from overflowing an int, however long the
      // number is.
      value = std::min(value * base + static_cast<int>(digit), kTooLarge);
    }
    if (digits.empty()) fail("missing number");
    return value;
  }

  std::string_view text_;
  std::string source_;
  size_t position_ = 0;
  // Counts from 1 once a line is read; errors found after the last line carry that line's number.
  int line_number_ = 0;
  std::string line_;
};

}  // namespace

Score parse_score(std::string_view text, const std::string& source_name) {
  return ScoreReader(text, source_name).read();
}

Score read_score_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary string lives until parse_score returns, and the Score keeps no view of it.
  return parse_score(text.str(), path);
}

}  // namespace song

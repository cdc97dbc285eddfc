/*
 * Reads the text form of a screen, one statement a line, into a ScreenSource, painting its layers
 * in the order they stand, so a later layer covers an earlier one. parse_screen_source creates the
 * source and runs a Parser on it, whose loop picks the action by a line's first word. The drawing
 * methods read their operands in the order written and end in paint_cell, which checks the
 * position and writes the canvas. An include runs a nested Parser on the same source, so its
 * layers land at that point in the order. Errors in a statement leave through fail with the origin
 * and the line number.
 */
#include "appgen/tools/screen_cruncher/screen_source.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "appgen/console/cp437.h"

namespace appgen::screens {
namespace {

// These are code page 437's single-line box pieces, the codes that go into the canvas as they are.
constexpr uint8_t kHorizontal = 196;
constexpr uint8_t kVertical = 179;
constexpr uint8_t kTopLeft = 218;
constexpr uint8_t kTopRight = 191;
constexpr uint8_t kBottomLeft = 192;
constexpr uint8_t kBottomRight = 217;
constexpr uint8_t kTeeRight = 195;  // joins a left side to a divider
constexpr uint8_t kTeeLeft = 180;
constexpr uint8_t kTeeDown = 194;
constexpr uint8_t kTeeUp = 193;
// Edge cells this close to a corner take the near colour.
constexpr int kNearCells = 2;

// Includes deeper than this are taken to be a loop.
constexpr int kDeepestInclude = 8;

// The name becomes the image's identifier in the generated source.
bool is_image_name(std::string_view name) {
  // Plain ASCII ranges keep the locale out of the test, so the same names pass on every machine.
  const auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
  return !name.empty() && lower(name[0]) && std::all_of(name.begin(), name.end(), [&](char ch) {
    return lower(ch) || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

// Reads one text. It keeps views and references, not copies, so the text, the origin, the loader
// and the source must all outlive it.
class Parser {
 public:
  Parser(std::string_view text, std::string_view origin, const IncludeLoader& load_include,
         ScreenSource& source, int depth)
      : text_(text), origin_(origin), load_include_(load_include), source_(source), depth_(depth) {}

  void parse() {
    while (next_line()) {
      // Only the part before the first quote is split into words, so quoted text is never taken
      // for operands.
      std::istringstream words{std::string(statement())};
      std::string keyword;
      if (!(words >> keyword) || keyword[0] == '#') continue;
      if (keyword == "image") {
        words >> source_.name;
        if (source_.name.empty()) fail("image needs a name");
        if (!is_image_name(source_.name)) {
          fail("an image name is a lower-case letter, then lower-case letters, digits and '_'");
        }
      } else if (keyword == "rows") {
        source_.first_row = read_row(words);
        source_.last_row = read_row(words);
        // Equal rows pass and give an image of one row.
        if (source_.last_row < source_.first_row) fail("rows run backwards");
      } else if (keyword == "width") {
        source_.width = read_column(words);
      } else if (keyword == "prefix") {
        // The bytes are added to those of an earlier prefix statement. Any byte value is accepted
        // here; crunch is stricter and rejects those that are not colour codes or 28 to 31.
        std::string byte;
        while (words >> byte)
          source_.prefix.push_back(static_cast<uint8_t>(read_number(byte, 0, 255)));
      } else if (keyword == "newlines") {
        // Left unset, the image gets just the new lines it needs. When set, crunch adds new lines
        // at the end up to this number and throws if the image needs more.
        source_.new_lines = read_number(words, 0, 65535);
      } else if (keyword == "colour-every-character") {
        source_.colour_every_character = true;
      } else if (keyword == "box") {
        draw_box(words);
      } else if (keyword == "hline") {
        horizontal_divider(words);
      } else if (keyword == "vline") {
        vertical_divider(words);
      } else if (keyword == "text") {
        const int column = read_column(words);
        const int row = read_row(words);
        const uint8_t attribute = read_colour(words);
        // The string runs to the right from the column and does not wrap: four characters from
        // column 78 fail at column 81.
        int offset = 0;
        for (const uint8_t ch : read_quoted_string())
          paint_cell(column + offset++, row, ch, attribute);
      } else if (keyword == "shade") {
        draw_shade(words);
      } else if (keyword == "art") {
        draw_art(words);
      } else if (keyword == "include") {
        std::string name;
        if (!(words >> name)) fail("include needs a file name");
        // The top text has depth 0, so includes may nest eight deep. A text at depth 8 is still
        // read but may not include another, which ends a file that includes itself.
        if (depth_ >= kDeepestInclude) fail("includes nest too deep");
        std::string text;
        try {
          text = load_include_(name);
        } catch (const std::exception& error) {
          // Only the loader runs inside the try, so its message gains the place of the include
          // statement, while an error within the included text keeps that text's own name and
          // line.
          fail(error.what());
        }
        // The nested parser holds views of text and name, which live until it returns. It can set
        // the image's name, rows and other settings too, not just paint.
        Parser(text, name, load_include_, source_, depth_ + 1).parse();
      } else {
        fail("unknown statement '" + keyword + "'");
      }
    }
  }

 private:
  // Moves on to the next line, also for draw_art, so the line count stays right across an art
  // block. A newline at the very end of the text does not produce one more empty line.
  bool next_line() {
    if (rest_start_ >= text_.size()) return false;
    const size_t end = text_.find('\n', rest_start_);
    line_ = text_.substr(
        rest_start_, end == std::string_view::npos ? std::string_view::npos : end - rest_start_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    rest_start_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_number_;
    return true;
  }
  std::string_view statement() const {
    const size_t quote = line_.find('"');
    return quote == std::string_view::npos ? line_ : line_.substr(0, quote);
  }

  [[noreturn]] void fail(const std::string& message) const {
    // The number is that of the last line read. Art is painted after its whole block is read, so a
    // cell off the screen or a bad paint digit is reported at the line with "end".
    throw SourceError(std::string(origin_) + ":" + std::to_string(line_number_) + ": " + message);
  }

  int read_number(std::istringstream& words, int low, int high) {
    std::string word;
    if (!(words >> word)) fail("a number is missing");
    return read_number(word, low, high);
  }
  int read_number(const std::string& word, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so "12x" is refused. A number too large for an int has
    // used up its digits as well, and is left for the range check.
    if (end != word.data() + word.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
      fail("'" + word + "' is not a number");
    }
    // On overflow from_chars leaves value at 0, so the error must be tested too; the range alone
    // would let a huge number through wherever 0 is allowed.
    if (error == std::errc::result_out_of_range || value < low || value > high)
      fail(word + " lies outside " + std::to_string(low) + " to " + std::to_string(high));
    return value;
  }
  int read_column(std::istringstream& words) { return read_number(words, 1, kScreenColumns); }
  int read_row(std::istringstream& words) { return read_number(words, 1, kScreenRows); }
  // "F" or "F/B": an attribute byte.
  uint8_t read_colour(std::istringstream& words) {
    std::string word;
    if (!(words >> word)) fail("a colour is missing");
    const size_t slash = word.find('/');
    // Splitting at the slash lets read_number check both halves. "12/1" becomes "12 1" and gives 1
    // << 4 | 12 = 28; "7" becomes "7 0", on black; "7/" fails because its second number is
    // missing.
    std::istringstream parts(word.substr(0, slash) + " " +
                             (slash == std::string::npos ? "0" : word.substr(slash + 1)));
    const int foreground = read_number(parts, 0, 15);
    const int background = read_number(parts, 0, 7);
    return static_cast<uint8_t>(background << 4 | foreground);
  }

  std::vector<uint8_t> read_quoted_string() {
    // The string runs from the first quote to the last one on the line, so it may contain quotes
    // itself. Two quotes side by side give an empty string; a single one is an error.
    const size_t open = line_.find('"');
    const size_t close = line_.rfind('"');
    if (open == std::string_view::npos || close == open) fail("a quoted string is missing");
    return to_code_page(line_.substr(open + 1, close - open - 1));
  }

  // Gives one code for each character, so an index into the result counts cells and not UTF-8
  // bytes. U+2500 arrives as E2 94 80: the lead byte leaves 2, the next two build 0x94 and then
  // 0x2500, which becomes code 196.
  std::vector<uint8_t> to_code_page(std::string_view utf8) {
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < utf8.size();) {
      const auto lead = static_cast<uint8_t>(utf8[i]);
      int extra = 0;
      char32_t glyph = lead;
      if (lead >= 0xF0) {
        extra = 3;
        glyph = lead & 0x07;
      } else if (lead >= 0xE0) {
        extra = 2;
        glyph = lead & 0x0F;
      } else if (lead >= 0xC0) {
        extra = 1;
        glyph = lead & 0x1F;
      } else if (lead >= 0x80) {
        // Bytes 0x80 to 0xBF only continue a character and cannot start one.
        fail("broken UTF-8");
      }
      // The character's last byte is at i + extra, so this check keeps the loop below within the
      // text.
      if (i + static_cast<size_t>(extra) >= utf8.size()) fail("broken UTF-8");
      for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) fail("broken UTF-8");
        glyph = glyph << 6 | (next & 0x3F);
      }
      i += static_cast<size_t>(extra) + 1;
      // Printable ASCII has the same codes in both sets. Everything else, control characters
      // included, has to be known to the code page table.
      if (glyph >= 0x20 && glyph < 0x7F) {
        codes.push_back(static_cast<uint8_t>(glyph));
      } else if (const std::optional<uint8_t> code = unicode_to_cp437(glyph)) {
        codes.push_back(*code);
      } else {
        fail("a character that code page 437 does not have");
      }
    }
    return codes;
  }

  void paint_cell(int column, int row, uint8_t character, uint8_t attribute) {
    // Each layer comes through here, so the drawing methods need no edge checks of their own for
    // strings, art or shadows.
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
      fail("the layer passes the edge of the screen at column " + std::to_string(column) +
           ", row " + std::to_string(row));
    }
    // Columns and rows count from 1 and the canvas is stored row by row: column 3 of row 2 is
    // index 80 + 2 = 82. What was painted there before is replaced.
    source_.canvas[(row - 1) * kScreenColumns + (column - 1)] = CanvasCell{character, attribute};
  }

  struct EdgeColours {
    uint8_t corner = 0;
    uint8_t near = 0;
    uint8_t far = 0;
    // The colour of the cell `from_end` cells from the nearer end of a line
    // of `length` cells.
    uint8_t at(int index, int length) const {
      // In a line of 10 cells, 0 and 9 take the corner colour, 1, 2, 7 and 8 the near one, and 3
      // to 6 the far one.
      const int from_end = std::min(index, length - 1 - index);
      if (from_end == 0) return corner;
      return from_end <= kNearCells ? near : far;
    }
  };
  EdgeColours read_edges(std::istringstream& words) {
    EdgeColours colours;
    colours.corner = read_colour(words);
    colours.near = read_colour(words);
    colours.far = read_colour(words);
    return colours;
  }

  void draw_line(int column, int row, int step_column, int step_row, int length, uint8_t first,
                 uint8_t middle, uint8_t last, const EdgeColours& colours) {
    for (int i = 0; i < length; ++i) {
      // The callers refuse lines of fewer than two cells, so the first and the last piece always
      // have a cell each.
      const uint8_t ch = i == 0 ? first : i == length - 1 ? last : middle;
      paint_cell(column + i * step_column, row + i * step_row, ch, colours.at(i, length));
    }
  }

  void draw_box(std::istringstream& words) {
    const int left = read_column(words);
    const int top = read_row(words);
    const int right = read_column(words);
    const int bottom = read_row(words);
    if (right <= left || bottom <= top) fail("a box needs two columns and two rows at least");
    const EdgeColours colours = read_edges(words);
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // Each corner is painted twice, by a horizontal and a vertical line, with the same piece and
    // the same corner colour, so the order of the four lines does not matter.
    draw_line(left, top, 1, 0, width, kTopLeft, kHorizontal, kTopRight, colours);
    draw_line(left, bottom, 1, 0, width, kBottomLeft, kHorizontal, kBottomRight, colours);
    draw_line(left, top, 0, 1, height, kTopLeft, kVertical, kBottomLeft, colours);
    draw_line(right, top, 0, 1, height, kTopRight, kVertical, kBottomRight, colours);
  }
  void horizontal_divider(std::istringstream& words) {
    const int row = read_row(words);
    const int left = read_column(words);
    const int right = read_column(words);
    if (right <= left) fail("a divider needs two cells at least");
    // The ends are tee pieces that join the sides of a box. The divider has to come after the box
    // in the source, or the sides would cover them. None of the other arguments reads from words,
    // so the colours may be read inside the call.
    draw_line(left, row, 1, 0, right - left + 1, kTeeRight, kHorizontal, kTeeLeft,
              read_edges(words));
  }
  void vertical_divider(std::istringstream& words) {
    const int column = read_column(words);
    const int top = read_row(words);
    const int bottom = read_row(words);
    if (bottom <= top) fail("a divider needs two cells at least");
    draw_line(column, top, 0, 1, bottom - top + 1, kTeeDown, kVertical, kTeeUp, read_edges(words));
  }

  void draw_shade(std::istringstream& words) {
    const int column = read_column(words);
    const int row = read_row(words);
    const uint8_t first = read_colour(words);
    const uint8_t second = read_colour(words);
    const uint8_t rest = read_colour(words);
    const uint8_t mark = read_colour(words);
    int offset = 0;
    int letter_in_word = 0;
    for (const uint8_t ch : read_quoted_string()) {
      const bool word_character =
          (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
      uint8_t attribute = mark;
      if (word_character) {
        // In "Hi-Fi" both capitals take the first colour, both i the second and '-' the mark
        // colour. From the third character of a word on, the rest colour applies. Codes outside
        // ASCII letters and digits count as marks and end the word.
        attribute = letter_in_word == 0 ? first : letter_in_word == 1 ? second : rest;
        ++letter_in_word;
      } else {
        letter_in_word = 0;
      }
      paint_cell(column + offset++, row, ch, attribute);
    }
  }

  // A line of an art block: what follows its first '|', without a closing '|'.
  std::string_view read_art_line() {
    const size_t bar = line_.find('|');
    if (bar == std::string_view::npos) fail("art lines start with '|'");
    std::string_view content = line_.substr(bar + 1);
    // A closing '|' makes trailing blanks visible in the source. A picture line whose last glyph
    // is itself a '|' needs one more to close it.
    if (!content.empty() && content.back() == '|') content.remove_suffix(1);
    return content;
  }

  // Reads on past its own statement up to "end", so parse goes on with the line after the block.
  // Nothing is painted until the whole block has been read.
  void draw_art(std::istringstream& words) {
    const int column = read_column(words);
    const int row = read_row(words);
    const uint8_t colour = read_colour(words);
    std::string option;
    struct Shadow {
      int dx = 0;
      int dy = 0;
      uint8_t glyph = 0;
      uint8_t colour = 0;
    };
    std::optional<Shadow> shadow;
    if (words >> option) {
      if (option != "shadow") fail("unknown art option '" + option + "'");
      Shadow s;
      // The shadow may be shifted in any direction, so offsets can be negative; paint_cell checks
      // where each cell ends up.
      s.dx = read_number(words, -kScreenColumns, kScreenColumns);
      s.dy = read_number(words, -kScreenRows, kScreenRows);
      s.glyph = static_cast<uint8_t>(read_number(words, 1, 255));
      s.colour = read_colour(words);
      shadow = s;
    }
    // The picture is converted to codes but the paint lines stay as bytes, with one ASCII mark for
    // each cell, so the same index means the same cell in both.
    std::vector<std::vector<uint8_t>> picture;
    std::vector<std::string> paint;
    bool painting = false;
    for (;;) {
      if (!next_line()) fail("art without 'end'");
      // These words count only when they stand alone on a line. Art lines need a '|', so a picture
      // can contain "end" or "paint".
      const std::string_view trimmed = trim_blanks(line_);
      if (trimmed == "end") break;
      if (trimmed == "paint") {
        painting = true;
        continue;
      }
      if (painting) {
        paint.emplace_back(read_art_line());
      } else {
        picture.push_back(to_code_page(read_art_line()));
      }
    }
    // Equal line counts let colour_at index the paint lines by picture line without a check. A
    // paint line may still be shorter than its picture line.
    if (painting && paint.size() != picture.size())
      fail("the paint lines do not match the picture lines");
    // Cells past the end of their paint line, and those marked '.' or blank, keep the block's
    // colour. A hex digit replaces the foreground only: mark c on colour 0x17 gives 0x1C.
    const auto colour_at = [&](size_t line, size_t index) -> uint8_t {
      if (!painting || index >= paint[line].size()) return colour;
      const char mark = paint[line][index];
      if (mark == '.' || mark == ' ') return colour;
      int value = 0;
      const auto [end, error] = std::from_chars(&mark, &mark + 1, value, 16);
      if (error != std::errc{}) fail(std::string("'") + mark + "' is no colour digit");
      return static_cast<uint8_t>((colour & 0xF0) | value);
    };
    // The whole shadow goes down before any of the picture; painted line by line, the shadow of
    // one line could cover picture cells of another. Blanks cast no shadow.
    if (shadow) {
      for (size_t line = 0; line < picture.size(); ++line) {
        for (size_t index = 0; index < picture[line].size(); ++index) {
          if (picture[line][index] == ' ') continue;
          paint_cell(column + static_cast<int>(index) + shadow->dx,
                     row + static_cast<int>(line) + shadow->dy, shadow->glyph, shadow->colour);
        }
      }
    }
    for (size_t line = 0; line < picture.size(); ++line) {
      for (size_t index = 0; index < picture[line].size(); ++index) {
        // Blanks are transparent and leave the layers below as they are, unlike blanks in a text
        // statement, which paint their background.
        if (picture[line][index] == ' ') continue;
        paint_cell(column + static_cast<int>(index), row + static_cast<int>(line),
                   picture[line][index], colour_at(line, index));
      }
    }
  }

  static std::string_view trim_blanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
  }

  std::string_view text_;
  std::string_view origin_;
  // Offset of the first character not read yet; it reaches the text's size when no line is left.
  size_t rest_start_ = 0;
  // The current line as a view into text_, without its line end. read_quoted_string and
  // read_art_line take their content from here.
  std::string_view line_;
  int line_number_ = 0;
  const IncludeLoader& load_include_;
  // Shared with the parsers of included texts, which all write to the one source.
  ScreenSource& source_;
  int depth_ = 0;
};

}  // namespace

ScreenSource parse_screen_source(std::string_view text, std::string_view origin,
                                 const IncludeLoader& load_include) {
  ScreenSource source;
  Parser(text, origin, load_include, source, 0).parse();
  // Checked only once everything is read, since the name may come from an included text. Included
  // texts need no image statement of their own.
  if (source.name.empty()) throw SourceError(std::string(origin) + ": no image statement");
  return source;
}

}  // namespace appgen::screens

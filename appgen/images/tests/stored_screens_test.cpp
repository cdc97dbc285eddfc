// The six stored images: their fixed texts, positions and colours, and the
// facts about their bytes that the program relies on.
#include "appgen/images/stored_screens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "appgen/images/screens.h"
#include "appgen/images/testing/image_ops.h"

namespace appgen {
namespace {

using testing::image_ops;
using testing::ImageOp;

// A cell counts as untouched when it holds both marks. This works as long as no stored image draws
// character 0x01 in attribute 0x5A.
constexpr uint8_t kUntouchedCharacter = 0x01;
constexpr uint8_t kUntouchedAttribute = 0x5A;
constexpr uint8_t kSquare = 254;

// Tests that cover every image loop over this list, so a new StoredScreen has to be added here or
// they pass without looking at it.
const std::vector<StoredScreen> kAllScreens = {
    StoredScreen::kTitle,     StoredScreen::kMenu,        StoredScreen::kArtistForm,
    StoredScreen::kCoderForm, StoredScreen::kCarrierForm, StoredScreen::kBbsSiteForm};
// The forms share the limits checked below: they reach column 79 and end at row 23.
const std::vector<StoredScreen> kForms = {StoredScreen::kArtistForm, StoredScreen::kCoderForm,
                                          StoredScreen::kCarrierForm, StoredScreen::kBbsSiteForm};

// Used for failure traces. The switch has no default, so a compiler that warns about unhandled
// enumerators can point out a missing one.
std::string screen_name(StoredScreen screen) {
  switch (screen) {
    case StoredScreen::kTitle: return "title";
    case StoredScreen::kMenu: return "menu";
    case StoredScreen::kArtistForm: return "artist form";
    case StoredScreen::kCoderForm: return "coder form";
    case StoredScreen::kCarrierForm: return "carrier form";
    case StoredScreen::kBbsSiteForm: return "BBS site form";
  }
  return "?";
}

// An image decoded over a page of marked cells.
class Decoded {
 public:
  // The marks must be in place before the image is decoded, because whatever the decoder skips is
  // recognised by them afterwards.
  explicit Decoded(StoredScreen screen) {
    for (size_t i = 0; i < page_.size(); i += 2) {
      page_[i] = kUntouchedCharacter;
      page_[i + 1] = kUntouchedAttribute;
    }
    const std::span<const uint8_t> image = stored_screen_image(screen);
    DrawScreenImage(page_, image.data(), image.size());
  }
  // Positions count from 1 and aren't checked: callers have to stay within columns 1 to 80 and
  // rows 1 to 25.
  uint8_t character(int column, int row) const { return page_[offset(column, row)]; }
  uint8_t attribute(int column, int row) const { return page_[offset(column, row) + 1]; }
  int foreground(int column, int row) const { return attribute(column, row) & 0x0F; }
  // The mask drops the blink bit, so 0xF0 and 0x70 both read as background 7.
  int background(int column, int row) const { return (attribute(column, row) >> 4) & 0x07; }
  bool untouched(int column, int row) const {
    return character(column, row) == kUntouchedCharacter &&
           attribute(column, row) == kUntouchedAttribute;
  }
  // Cells are read in page order, so a length that passes column 80 continues in the next row.
  std::string text(int column, int row, size_t length) const {
    std::string out;
    for (size_t i = 0; i < length; ++i)
      out += static_cast<char>(character(column + static_cast<int>(i), row));
    return out;
  }

 private:
  // A row takes 160 bytes, two for each of 80 cells. Column 41 of row 3 starts at 160 * 2 + 2 * 40
  // = 400.
  static size_t offset(int column, int row) {
    return static_cast<size_t>(160 * (row - 1) + 2 * (column - 1));
  }
  VideoPage page_{};
};

// The colours of a label shaded word by word: the first letter of a word,
// the second, the rest, and everything that is not a letter or digit. As hex
// digits, one per character; spaces are not checked.
std::string shaded(const std::string& text, char first, char second, char rest, char mark) {
  std::string colours;
  // Position within the current word. With the colours of form_label, "group affils:" gives "A2888
  // A28888F" and "-=QVN=-" gives "FFA28FF".
  int letter = 0;
  for (const char ch : text) {
    // The cast is needed because isalnum is undefined for negative values other than EOF, which a
    // char above 127 may be.
    const bool word = std::isalnum(static_cast<unsigned char>(ch)) != 0;
    if (ch == ' ') {
      colours += ' ';
    } else if (!word) {
      colours += mark;
    } else {
      colours += letter == 0 ? first : letter == 1 ? second : rest;
    }
    // A space or a mark ends the word, so the next letter takes the first colour again.
    letter = word ? letter + 1 : 0;
  }
  return colours;
}
// Light green, green and dark grey, with white marks. The BBS form below uses light magenta and
// magenta for the first two letters instead.
std::string form_label(const std::string& text) { return shaded(text, 'A', '2', '8', 'F'); }
std::string bbs_label(const std::string& text) { return shaded(text, 'D', '5', '8', 'F'); }
// Here marks share light grey with the second letter: "..Artist" gives "77F78888".
std::string menu_label(const std::string& text) { return shaded(text, 'F', '7', '8', '7'); }

// A text expected at a fixed position. When `colours` and `palette` are both empty, the characters
// and their black background are still checked.
struct PlacedText {
  StoredScreen screen;
  int column;
  int row;
  std::string text;
  // Either one hex digit per character (a space: not checked), or, in
  // `palette`, the colours every non-space character must be one of.
  std::string colours;
  // For texts whose shading isn't pinned down cell by cell: with "4C" a character may be red or
  // light red in any order.
  std::string palette;
};

// Collects single texts first, then the menu rows, then the labels of the three similar forms and
// of the BBS form.
std::vector<PlacedText> placed_texts() {
  std::vector<PlacedText> texts = {
      {StoredScreen::kTitle, 38, 7, "Join A Cool Group!", "", "4C"},
      {StoredScreen::kTitle, 15, 16, "Quorvane", "", "F78"},
      {StoredScreen::kTitle, 24, 16, "Application Generator", "", "F78"},
      {StoredScreen::kMenu, 20, 5, "[Q.V.N.] Apps.", "", "F78"},
      {StoredScreen::kBbsSiteForm, 22, 1, "-QVN TEAM- information application", "", "4C"},
      {StoredScreen::kBbsSiteForm, 23, 2, "ansi's all by ", "", "4C"},
  };
  // Each label is 24 characters long with its dots and so fills columns 24 to 47, exactly between
  // the two ornaments that the menu test expects at columns 21 to 23 and 48 to 50.
  for (const auto& [row, label] :
       std::vector<std::pair<int, std::string>>{{7, "..Artist Applicant......"},
                                                {8, "..Coder Applicant......."},
                                                {9, "..Vga Artist Applicant.."},
                                                {10, "..Distro Site Applicant."},
                                                {11, "..Quit Application......"}}) {
    texts.push_back({StoredScreen::kMenu, 24, row, label, menu_label(label), ""});
  }
  struct Label {
    int column;
    int row;
    std::string text;
  };
  // Labels that the artist, coder and carrier forms have in the same places. The BBS form sits a
  // row lower and spells them differently, so it has a full list of its own.
  const std::vector<Label> shared = {
      {3, 3, "handle :"},     {31, 3, "age:"},       {3, 5, "group affils:"}, {3, 6, "first name:"},
      {3, 7, "modem speed:"}, {3, 8, "modem type:"}, {41, 8, "1:"},           {41, 9, "2:"}};
  // Labels are compared character for character, including spelling and double spaces. A change of
  // wording here has to go together with a change of the image.
  const std::vector<Label> artist = {{3, 9, "yours modeming:"},
                                     {3, 12, "longest art  ever done :"},
                                     {3, 14, "how many art's  could you make per"},
                                     {3, 15, "month for -=QVN=- :"},
                                     {41, 3, "ansi-music  :"},
                                     {41, 5, "literature-vga:"}};
  const std::vector<Label> coder = {{3, 9, "home phone # :"},
                                    {3, 12, "known laguages :"},
                                    {3, 13, "your ablity (0-10) :"},
                                    {3, 14, "do you know it well :"},
                                    {3, 15, "how long have u been coding :"},
                                    {3, 16, "your good at coding..:"},
                                    {41, 3, "past groups :"},
                                    {41, 5, "present group :"}};
  const std::vector<Label> carrier = {{3, 9, "yours modeming:"},
                                      {3, 12, "do you Pheak or not? :"},
                                      {3, 14, "how many times can you cal L/d a"},
                                      {3, 15, "month for -=QVN=- :"},
                                      {41, 3, "past groups :"},
                                      {41, 5, "present group :"}};
  const std::vector<Label> bbs = {{3, 4, "Handle:"},
                                  {31, 4, "Age:"},
                                  {3, 6, "Group Affils:"},
                                  {3, 7, "First Name:"},
                                  {3, 8, "Modem Speed:"},
                                  {3, 9, "Modem Type:"},
                                  {3, 10, "Yours Modeming:"},
                                  {41, 4, "Game 1 :"},
                                  {41, 5, "Game 2 :"},
                                  {41, 6, "Game 3 :"},
                                  {41, 9, "Util 1 :"},
                                  {41, 10, "Util 2 :"},
                                  {3, 13, "bbs name"},
                                  {35, 13, "ac"},
                                  {3, 15, "1:"},
                                  {3, 16, "2:"},
                                  {3, 17, "3:"},
                                  {41, 13, "1:"},
                                  {41, 14, "2:"},
                                  {40, 17, "MEM:"},
                                  {40, 18, "APP:"},
                                  {40, 19, "DIS:"},
                                  {3, 20, "# :"},
                                  {3, 21, "space :"},
                                  {3, 22, "# of users :"}};
  // Adds the shared labels, the form's own labels and then the closing brackets and the reminder
  // text that the three forms have in common.
  const auto add_form = [&](StoredScreen screen, const std::vector<Label>& own) {
    // The loop runs over pointers because an initializer list can't hold references, and this way
    // neither list is copied.
    for (const std::vector<Label>* labels : {&shared, &own}) {
      for (const Label& label : *labels) {
        texts.push_back({screen, label.column, label.row, label.text, form_label(label.text), ""});
      }
    }
    // Closing brackets of input fields, with no expected foreground.
    texts.push_back({screen, 27, 3, "]", "", ""});
    for (int row = 6; row <= 9; ++row) texts.push_back({screen, 36, row, "]", "", ""});
    // The sentence is split where its colouring changes: "1" and "BEST" must be light red, the
    // rest may be any of three shades. The pieces join without a gap: 15 characters from column 41
    // lead to 56, and 16 from column 57 lead to 73.
    texts.push_back({screen, 41, 21, "please include ", "", "F78"});
    texts.push_back({screen, 56, 21, "1", "C", ""});
    texts.push_back({screen, 57, 21, " peices of your ", "", "F78"});
    texts.push_back({screen, 73, 21, "BEST", "CCCC", ""});
    texts.push_back({screen, 41, 22,
                     screen == StoredScreen::kArtistForm ? "ansi art with this application."
                                                         : "art work with this application.",
                     "", "F78"});
  };
  add_form(StoredScreen::kArtistForm, artist);
  add_form(StoredScreen::kCoderForm, coder);
  add_form(StoredScreen::kCarrierForm, carrier);
  // Added without add_form, which would expect the shared labels and the reminder in this image
  // too.
  for (const Label& label : bbs) {
    texts.push_back({StoredScreen::kBbsSiteForm, label.column, label.row, label.text,
                     bbs_label(label.text), ""});
  }
  return texts;
}

// Each text is checked for its characters first, then for black background and foreground colour
// on every cell that isn't a space.
TEST(StoredScreensTest, FixedTextsStandAtTheirPlacesInTheirColours) {
  for (const PlacedText& placed : placed_texts()) {
    SCOPED_TRACE(screen_name(placed.screen) + ": \"" + placed.text + "\" at column " +
                 std::to_string(placed.column) + ", row " + std::to_string(placed.row));
    const Decoded decoded(placed.screen);
    // An assertion, since comparing colours under the wrong characters would only bury the real
    // failure. It ends the whole test, so later texts aren't looked at.
    ASSERT_EQ(decoded.text(placed.column, placed.row, placed.text.size()), placed.text);
    for (size_t i = 0; i < placed.text.size(); ++i) {
      if (placed.text[i] == ' ') continue;
      const int column = placed.column + static_cast<int>(i);
      EXPECT_EQ(decoded.background(column, placed.row), 0) << "column " << column;
      // Past the end of `colours` this is a space, which means no fixed colour. That is how texts
      // with an empty string reach the palette check.
      const char expected = i < placed.colours.size() ? placed.colours[i] : ' ';
      // The foreground becomes a single hex digit, 12 for example "C", so that it can be compared
      // with `colours` and searched for in `palette`.
      const std::string actual(1, "0123456789ABCDEF"[decoded.foreground(column, placed.row)]);
      if (expected != ' ') {
        EXPECT_EQ(actual, std::string(1, expected)) << "foreground at column " << column;
      } else if (!placed.palette.empty()) {
        EXPECT_NE(placed.palette.find(actual), std::string::npos)
            << "foreground at column " << column;
      }
    }
  }
}

// Corner positions count from 1 and are inclusive. The title is the text set into the top line.
struct Box {
  int left, top, right, bottom;
  std::string title;
};

// Left boxes span columns 1 to 38 and right boxes 39 to 79, stacked without gaps. In the three
// similar forms just the titles differ; the BBS form has its own rows.
std::vector<Box> form_boxes(StoredScreen screen) {
  if (screen == StoredScreen::kBbsSiteForm) {
    return {{1, 3, 38, 11, "identification"},           {39, 3, 79, 7, "your latest games"},
            {39, 8, 79, 11, "your latest utils"},       {1, 12, 38, 18, "bbs referecnes"},
            {39, 12, 79, 15, "2 user references / ac"}, {39, 16, 79, 20, "Appling for  Put -=X=-"},
            {1, 19, 38, 23, "bbs information"}};
  }
  const bool artist = screen == StoredScreen::kArtistForm;
  const bool coder = screen == StoredScreen::kCoderForm;
  return {{1, 2, 38, 10, "identification"},
          {39, 2, 79, 6, artist ? "which art format" : "group information"},
          {39, 7, 79, 10, artist ? "animated or still" : "2 user references"},
          {1, 11, 38, 17, coder ? "programming skils" : "ansi art information"},
          {39, 11, 79, 19,
           screen == StoredScreen::kCarrierForm ? "tell us a little about yourself"
                                                : "tell us a little about your work"},
          {1, 18, 38, 23, "message to staff"},
          {39, 20, 79, 23, "* remember *"}};
}

TEST(StoredScreensTest, FormBoxesHaveTheirCornersAndTitles) {
  for (const StoredScreen screen : kForms) {
    const Decoded decoded(screen);
    for (const Box& box : form_boxes(screen)) {
      SCOPED_TRACE(screen_name(screen) + ": box \"" + box.title + "\"");
      // The four single-line corners of code page 437: top left, top right, bottom left and bottom
      // right.
      EXPECT_EQ(decoded.character(box.left, box.top), 218);
      EXPECT_EQ(decoded.character(box.right, box.top), 191);
      EXPECT_EQ(decoded.character(box.left, box.bottom), 192);
      EXPECT_EQ(decoded.character(box.right, box.bottom), 217);
      for (int row = box.top + 1; row < box.bottom; ++row) {
        // A left side may be a plain vertical line or a tee to either side, since dividing lines
        // can meet it. The cast keeps the comparison between chars, whose sign may differ from
        // that of the page's bytes.
        EXPECT_NE(
            std::string("\xB3\xC3\xB4").find(static_cast<char>(decoded.character(box.left, row))),
            std::string::npos)
            << "left side, row " << row;
      }
      // The full width of the box, corners included: 38 cells for a left box, 41 for a right one.
      const std::string top =
          decoded.text(box.left, box.top, static_cast<size_t>(box.right - box.left + 1));
      // The title may stand anywhere in the top line but needs a space on both sides, so a longer
      // word that contains it doesn't pass.
      EXPECT_NE(top.find(" " + box.title + " "), std::string::npos) << top;
    }
  }
  // The identification boxes are divided by "user information".
  EXPECT_NE(Decoded(StoredScreen::kArtistForm).text(1, 4, 38).find(" user information "),
            std::string::npos);
  // One row lower than in the artist form, as this form's first box starts at row 3 instead of 2.
  EXPECT_NE(Decoded(StoredScreen::kBbsSiteForm).text(1, 5, 38).find(" user information "),
            std::string::npos);
}

TEST(StoredScreensTest, BbsSiteFormHasItsDividingLines) {
  const Decoded decoded(StoredScreen::kBbsSiteForm);
  EXPECT_EQ(decoded.character(20, 14), 196);  // the line under the headings
  for (int row = 15; row <= 17; ++row) {
    // The line stands directly before the "ac" fields that start at column 33. The one at column
    // 73 does the same for the fields at column 74.
    EXPECT_EQ(decoded.character(32, row), 179) << "row " << row;
  }
  for (int row = 13; row <= 14; ++row) {
    EXPECT_EQ(decoded.character(73, row), 179) << "row " << row;
  }
  // Searched for rather than placed, so the exact column after "ansi's all by " is left open.
  EXPECT_NE(decoded.text(23, 2, 40).find(" -- [-QVN=-]"), std::string::npos);
}

// The first cell of an input field, counted from 1.
struct FieldStart {
  int column;
  int row;
};

// Most fields start right behind their label: "handle :" takes columns 3 to 10, so its field
// starts at 11. When a label moves or changes length, its entry here has to follow.
std::vector<FieldStart> field_starts(StoredScreen screen) {
  std::vector<FieldStart> starts;
  // Adds one field per row for the free text areas, with both row limits included.
  const auto rows = [&](int column, int first, int last) {
    for (int row = first; row <= last; ++row) starts.push_back({column, row});
  };
  if (screen == StoredScreen::kBbsSiteForm) {
    starts = {{10, 4},  {35, 4},  {16, 6},  {14, 7},  {15, 8},  {14, 9},  {18, 10},
              {5, 15},  {33, 15}, {5, 16},  {33, 16}, {5, 17},  {33, 17}, {6, 20},
              {10, 21}, {15, 22}, {49, 4},  {49, 5},  {49, 6},  {49, 9},  {49, 10},
              {43, 13}, {74, 13}, {43, 14}, {74, 14}, {44, 17}, {44, 18}, {44, 19}};
    return starts;
  }
  starts = {{11, 3}, {35, 3}, {16, 5}, {14, 6}, {15, 7},
            {14, 8}, {54, 3}, {56, 5}, {43, 8}, {43, 9}};
  // The rows inside the "message to staff" box, whose frame lies on rows 18 and 23. The next line
  // does the same for the box with its frame on rows 11 and 19.
  rows(2, 19, 22);
  rows(40, 12, 18);
  if (screen == StoredScreen::kCoderForm) {
    starts.insert(starts.end(), {{17, 9}, {19, 12}, {23, 13}, {24, 14}, {32, 15}, {25, 16}});
  } else {
    // The artist and carrier forms differ in the field of row 12 alone: the label there is 24
    // characters long in one and 22 in the other, which gives columns 27 and 25.
    starts.insert(starts.end(),
                  {{18, 9}, {screen == StoredScreen::kArtistForm ? 27 : 25, 12}, {22, 15}});
  }
  return starts;
}

// A label or frame line that grew into a field would show here. The check covers the first cell,
// not the field's whole width.
TEST(StoredScreensTest, EveryFieldStartsOnABlankCell) {
  for (const StoredScreen screen : kForms) {
    const Decoded decoded(screen);
    for (const FieldStart& field : field_starts(screen)) {
      EXPECT_EQ(decoded.character(field.column, field.row), ' ')
          << screen_name(screen) << ": field at column " << field.column << ", row " << field.row;
    }
  }
}

TEST(StoredScreensTest, FormsCoverTheirRowsUpToColumn79AndLeaveColumn80) {
  for (const StoredScreen screen : kForms) {
    SCOPED_TRACE(screen_name(screen));
    const Decoded decoded(screen);
    // The BBS form has a heading on rows 1 and 2; the others leave row 1 untouched.
    const int first_row = screen == StoredScreen::kBbsSiteForm ? 1 : 2;
    for (int row = 1; row <= kScreenRows; ++row) {
      const bool covered = row >= first_row && row <= 23;
      for (int column = 1; column <= kScreenColumns; ++column) {
        // The equality tests both directions: a covered cell must have been written, even if with
        // a space, and a cell outside must still carry its marks.
        EXPECT_EQ(decoded.untouched(column, row), !covered || column == 80)
            << "column " << column << ", row " << row;
      }
    }
  }
}

// The last cell an image's row writes, or 0.
int last_written(const Decoded& decoded, int row) {
  // Searching from the right makes the first written cell found the last one of the row.
  for (int column = kScreenColumns; column >= 1; --column) {
    if (!decoded.untouched(column, row)) return column;
  }
  return 0;
}

TEST(StoredScreensTest, MenuLeavesItsSurroundingsAlone) {
  const Decoded decoded(StoredScreen::kMenu);
  for (int row = 1; row <= kScreenRows; ++row) {
    const int last = last_written(decoded, row);
    // The menu draws on rows 3 to 13; the rows around them must keep what was there.
    if (row < 3 || row > 13) {
      EXPECT_EQ(last, 0) << "row " << row;
      continue;
    }
    // Each row is written from column 1 to its last visible cell, no further.
    EXPECT_NE(decoded.character(last, row), ' ') << "row " << row;
    // Gaps within a row have to be written as spaces. A cell skipped there would let the earlier
    // screen show through.
    for (int column = 1; column <= last; ++column) EXPECT_FALSE(decoded.untouched(column, row));
    EXPECT_LE(last, 65) << "row " << row;
  }
}

TEST(StoredScreensTest, MenuFrameOrnamentsAndFigure) {
  const Decoded decoded(StoredScreen::kMenu);
  EXPECT_EQ(decoded.character(16, 4), 218);
  EXPECT_EQ(decoded.character(16, 13), 192);
  // The top line is followed up to column 35, because the figure may cover the frame from column
  // 36 on.
  for (int column = 17; column <= 35; ++column) {
    EXPECT_EQ(decoded.character(column, 4), 196);
    EXPECT_EQ(decoded.attribute(column, 4), 0x08);
    EXPECT_EQ(decoded.character(column, 13), 196);
  }
  for (int row = 5; row <= 12; ++row) {
    EXPECT_EQ(decoded.character(16, row), 179);
    EXPECT_EQ(decoded.attribute(16, row), 0x08);
  }
  for (int row = 7; row <= 11; ++row) {
    for (const int column : {21, 48}) {
      // A right half block, the square and a left half block. The halves meet the grey cell
      // between them and widen it on both sides.
      EXPECT_EQ(decoded.character(column, row), 222);
      EXPECT_EQ(decoded.character(column + 1, row), kSquare);
      EXPECT_EQ(decoded.attribute(column + 1, row), 0x70) << "the square in black on light grey";
      EXPECT_EQ(decoded.character(column + 2, row), 221);
      EXPECT_EQ(decoded.background(column, row), 0);
      EXPECT_EQ(decoded.background(column + 2, row), 0);
    }
  }
  // The figure: block characters in light magenta within columns 36 to 65,
  // one of them over the frame's top right corner.
  const std::set<uint8_t> figure_glyphs = {176, 177, 178, 219, 220, 223};
  int figure_cells = 0;
  // The whole page is searched, so a block character that strayed outside the figure's area fails
  // as well.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!figure_glyphs.contains(decoded.character(column, row))) continue;
      ++figure_cells;
      EXPECT_EQ(decoded.attribute(column, row), 0x0D) << "column " << column << ", row " << row;
      EXPECT_TRUE(column >= 36 && column <= 65 && row >= 3 && row <= 13)
          << "column " << column << ", row " << row;
    }
  }
  // Keeps the loop above from passing on an image that has no figure at all.
  EXPECT_GT(figure_cells, 50);
  EXPECT_TRUE(figure_glyphs.contains(decoded.character(59, 4)));
}

TEST(StoredScreensTest, TitleLogoIsWhiteAndRedWithinItsPlace) {
  const Decoded decoded(StoredScreen::kTitle);
  std::set<int> logo_colours;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The title writes rows 1 to 16 in full, column 80 included, unlike the forms.
      EXPECT_EQ(decoded.untouched(column, row), row > 16) << "column " << column << ", row " << row;
      const uint8_t ch = decoded.character(column, row);
      // Row 7 holds the "Join A Cool Group!" line, which has its own check of text and colours.
      if (row > 16 || ch == ' ' || row == 7) continue;
      // "Quorvane" and "Application Generator" span columns 15 to 44 of row 16. They must lie
      // within the area below but are exempt from the logo's character and colour checks.
      const bool names = row == 16 && column >= 15 && column <= 44;
      EXPECT_TRUE(row >= 8 && column >= 5 && column <= 62)
          << "column " << column << ", row " << row;
      if (names) continue;
      // In code page 437 the shading, line and block characters begin at 176.
      EXPECT_TRUE(ch >= 176) << "a block character at column " << column << ", row " << row;
      logo_colours.insert(decoded.foreground(column, row));
    }
  }
  // Comparing sets requires both colours, red and white, to occur, and rules out a third.
  EXPECT_EQ(logo_colours, (std::set<int>{4, 15}));
  EXPECT_EQ(decoded.text(1, 1, 80), std::string(80, ' ')) << "the prompt's row is blank";
}

std::vector<ImageOp> ops_of(StoredScreen screen) { return image_ops(stored_screen_image(screen)); }

// Spaces count as writing: a space run changes cells just as visible characters do.
bool writes_cells(const ImageOp& op) {
  return op.kind == ImageOp::Kind::kCharacter || op.kind == ImageOp::Kind::kSpaceRun ||
         op.kind == ImageOp::Kind::kCharacterRun;
}

TEST(StoredScreensTest, MenuAndFormsEndWithTheirNewLines) {
  for (const StoredScreen screen : kAllScreens) {
    if (screen == StoredScreen::kTitle) continue;
    SCOPED_TRACE(screen_name(screen));
    const std::vector<ImageOp> ops = ops_of(screen);
    int new_lines = 0;
    for (const ImageOp& op : ops) new_lines += op.kind == ImageOp::Kind::kNewLine ? 1 : 0;
    // The count covers the new lines between drawn rows as well as those after the last one.
    EXPECT_EQ(new_lines, 100);
    size_t last_write = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (writes_cells(ops[i])) last_write = i;
    }
    // The subtraction gives the number of operations after the last write. A form whose last write
    // is on row 23 has used 22 new lines by then, which leaves 78.
    EXPECT_GT(ops.size() - 1 - last_write, 50u) << "most new lines come after the last row drawn";
    // Not even a colour change may follow the last write.
    for (size_t i = last_write + 1; i < ops.size(); ++i)
      EXPECT_EQ(ops[i].kind, ImageOp::Kind::kNewLine);
  }
}

TEST(StoredScreensTest, CarrierFormOpensWithItsCornerInBlack) {
  const std::span<const uint8_t> image = stored_screen_image(StoredScreen::kCarrierForm);
  // An assertion, because the lines below index the first five bytes.
  ASSERT_GE(image.size(), 5u);
  // Code 31 has no effect, 16 selects black background and 24 moves to row 2. No foreground is set
  // before the corner, so it is drawn with the starting attribute 0x00; the 7 after it makes the
  // next cell 0x07.
  EXPECT_EQ(image[0], 31);
  EXPECT_EQ(image[1], 16);
  EXPECT_EQ(image[2], 24);
  EXPECT_EQ(image[3], 218);
  EXPECT_EQ(image[4], 7) << "the rest of the frame line in light grey";
  const Decoded decoded(StoredScreen::kCarrierForm);
  EXPECT_EQ(decoded.character(1, 2), 218);
  EXPECT_EQ(decoded.attribute(1, 2), 0x00);
  EXPECT_EQ(decoded.attribute(2, 2), 0x07);
}

TEST(StoredScreensTest, OtherFormsOpenWithWhite) {
  for (const StoredScreen screen :
       {StoredScreen::kArtistForm, StoredScreen::kCoderForm, StoredScreen::kBbsSiteForm}) {
    SCOPED_TRACE(screen_name(screen));
    const std::span<const uint8_t> image = stored_screen_image(screen);
    ASSERT_FALSE(image.empty());
    // Code 15 selects white foreground, so the first frame corner is visible here, unlike in the
    // carrier form.
    EXPECT_EQ(image[0], 15);
  }
  EXPECT_EQ(Decoded(StoredScreen::kArtistForm).attribute(1, 2), 0x0F);
}

TEST(StoredScreensTest, OnlyTheMenuLeavesBlackBackgroundAndNoneBlinks) {
  for (const StoredScreen screen : kAllScreens) {
    SCOPED_TRACE(screen_name(screen));
    for (const ImageOp& op : ops_of(screen)) {
      // Checked on the operations because two blink codes in a row would cancel out and leave no
      // trace on the page.
      EXPECT_NE(op.kind, ImageOp::Kind::kBlink);
      if (screen != StoredScreen::kMenu && op.kind == ImageOp::Kind::kBackground) {
        // Code 16 is background black, so these images may set it again but not choose another.
        EXPECT_EQ(op.code, 16);
      }
    }
    const Decoded decoded(screen);
    int coloured_background = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        // Untouched cells must be skipped first: their mark 0x5A has background 5 and would be
        // counted.
        if (decoded.untouched(column, row) || decoded.background(column, row) == 0) continue;
        ++coloured_background;
        EXPECT_EQ(decoded.character(column, row), kSquare);
        EXPECT_EQ(decoded.attribute(column, row), 0x70);
      }
    }
    // Two squares on each of the five menu rows make 10.
    EXPECT_EQ(coloured_background, screen == StoredScreen::kMenu ? 10 : 0);
  }
}

// With no background code at all, the title's cells keep the black background that the decoder
// starts with.
TEST(StoredScreensTest, TitleSetsAForegroundBeforeEveryCharacterAndNoBackground) {
  const std::vector<ImageOp> ops = ops_of(StoredScreen::kTitle);
  int characters = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_NE(ops[i].kind, ImageOp::Kind::kBackground);
    // Spaces are exempt, as a foreground colour doesn't show on them. A run of a visible character
    // counts as one operation and needs one colour before it.
    if (!writes_cells(ops[i]) || ops[i].character == ' ') continue;
    ++characters;
    // Guards the look at the previous operation: a visible character at the very start has none.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(ops[i - 1].kind, ImageOp::Kind::kForeground) << "operation " << i;
  }
  // Ensures that the loop really examined a drawn title and didn't pass on an almost empty image.
  EXPECT_GT(characters, 100);
}

}  // namespace
}  // namespace appgen

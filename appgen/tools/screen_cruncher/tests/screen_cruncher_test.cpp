/*
 * Takes screen sources through the whole cruncher: text is parsed into a canvas, the canvas is
 * crunched into bytes, and DrawScreenImage draws those bytes onto a page prefilled with a marker
 * pair. Comparing the page with the canvas shows that the picture survives whichever codes were
 * chosen, while separate tests pin exact bytes where the coding itself matters. Includes come from
 * a map in memory, except for the committed sources, which are read from disk. A table of faulty
 * sources covers the refusals, and the last test covers the C++ text generated from finished
 * images.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "appgen/images/screens.h"
#include "appgen/tools/screen_cruncher/crunch.h"
#include "appgen/tools/screen_cruncher/screen_source.h"

namespace appgen::screens {
namespace {

namespace fs = std::filesystem;

// A written blank is a space on black, so this pair tells a cell the image skipped from one it
// blanked.
constexpr uint8_t kUntouchedCharacter = 0x01;
constexpr uint8_t kUntouchedAttribute = 0x5A;

// Without QVN_SOURCE_DIR the path is relative, so the test must then run from the source root.
fs::path screens_dir() {
  const char* root = std::getenv("QVN_SOURCE_DIR");
  return fs::path(root ? root : ".") / "appgen/tools/screens";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lambda holds its own copy of the map, so the loader does not depend on the argument's
// lifetime. An unknown name throws a plain runtime_error; the MissingInclude case catches only
// SourceError, so it passes only if the parser converts the error and keeps its text.
IncludeLoader loader_for(const std::map<std::string, std::string>& files) {
  return [files](const std::string& name) {
    const auto found = files.find(name);
    if (found == files.end()) throw std::runtime_error("no file " + name);
    return found->second;
  };
}

// The origin given here is what puts "test.txt:2:" and the like into the messages the refusal
// cases look for.
ScreenSource parse(const std::string& text,
                   const std::map<std::string, std::string>& includes = {}) {
  return parse_screen_source(text, "test.txt", loader_for(includes));
}

VideoPage draw(const std::vector<uint8_t>& image) {
  VideoPage page{};
  for (size_t i = 0; i < page.size(); i += 2) {
    page[i] = kUntouchedCharacter;
    page[i + 1] = kUntouchedAttribute;
  }
  DrawScreenImage(page, image.data(), image.size());
  return page;
}

// The crunched bytes draw what the layers painted: painted cells as they
// are (a space only by its background), the rest of each written row as
// blanks on black, every other cell left alone.
void expect_draws_canvas(const ScreenSource& source) {
  const VideoPage page = draw(crunch(source));
  for (int row = 1; row <= kScreenRows; ++row) {
    // A row is written up to its width setting or its last painted column, whichever is further:
    // with width 4 and "ab" at column 1, columns 3 and 4 must be blanks and column 5 untouched.
    int last = source.width;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (source.at(column, row)) last = std::max(last, column);
    }
    // Rows outside the image's range must keep the marker in all 80 columns.
    if (row < source.first_row || row > source.last_row) last = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE(source.name + ": column " + std::to_string(column) + ", row " +
                   std::to_string(row));
      // A cell is two bytes, character then attribute, and a row is 160 bytes: column 3 of row 2
      // starts at 160 + 4 = 164.
      const size_t offset = static_cast<size_t>(160 * (row - 1) + 2 * (column - 1));
      const uint8_t ch = page[offset];
      const uint8_t attribute = page[offset + 1];
      if (column > last) {
        // A failed ASSERT leaves only this function, so a caller looping over sources still checks
        // the next one.
        ASSERT_EQ(ch, kUntouchedCharacter);
        ASSERT_EQ(attribute, kUntouchedAttribute);
        continue;
      }
      const CanvasCell cell = source.at(column, row).value_or(CanvasCell{' ', 0});
      ASSERT_EQ(ch, cell.character);
      // A space shows no foreground, so the cruncher may leave any foreground set there; only the
      // high four bits have to match.
      if (ch == ' ') {
        ASSERT_EQ(attribute & 0xF0, cell.attribute & 0xF0);
      } else {
        ASSERT_EQ(attribute, cell.attribute);
      }
    }
  }
}

TEST(ScreenCruncherTest, EveryCommittedSourceCrunchesIntoItsPicture) {
  int sources = 0;
  for (const auto& entry : fs::directory_iterator(screens_dir())) {
    if (entry.path().extension() != ".txt") continue;
    ++sources;
    const ScreenSource source = parse_screen_source(
        read_file(entry.path()), entry.path().filename().string(),
        [](const std::string& name) { return read_file(screens_dir() / name); });
    expect_draws_canvas(source);
  }
  // The exact count keeps an empty or wrong directory from passing unnoticed; it has to change
  // whenever a .txt source is added or removed.
  EXPECT_EQ(sources, 6);
}

TEST(ScreenCruncherTest, RunsColoursAndNewLines) {
  const ScreenSource source = parse(
      "image sample\n"
      "rows 2 3\n"
      "text 1 2 7 \"ab\"\n"
      "text 6 2 7 \"xxxxxxxxxx\"\n"
      "text 30 2 12/3 \"yy\"\n"
      "text 1 3 12/3 \"z\"\n");
  // Run codes store the count less one, so 25, 2 is three blanks and 26, 9 is ten of a character.
  // Backgrounds are 16 plus the colour, hence 19 for 3. Code 24 also returns to column 1, which is
  // why 'z' needs no blanks before it.
  const std::vector<uint8_t> expected = {
      7,  24,  'a', 'b',  // colour, then the new line to row 2
      25, 2,              // columns 3 to 5: three blanks
      26, 9,   'x',       // ten x
      25, 13,             // columns 16 to 29
      19, 12,  'y', 'y',  // light red on cyan
      24, 'z',            // row 3 keeps the colour
  };
  EXPECT_EQ(crunch(source), expected);
  expect_draws_canvas(source);
}

TEST(ScreenCruncherTest, SpacesTakeWhateverForegroundIsSet) {
  // The second text repaints column 6, inside the three blanks, with foreground 3. No colour code
  // may appear for it and the run must stay whole. The two blanks before 'b' stay literal, since a
  // run code would take two bytes as well.
  const ScreenSource source =
      parse("image s\nrows 1 1\ntext 1 1 14 \"a  b   c\"\ntext 6 1 3 \" \"\n");
  EXPECT_EQ(crunch(source), (std::vector<uint8_t>{14, 'a', ' ', ' ', 'b', 25, 2, 'c'}));
}

TEST(ScreenCruncherTest, SettingsShapeTheBytes) {
  const ScreenSource source = parse(
      "image s\nrows 1 2\nwidth 4\nprefix 31 16\nnewlines 5\ncolour-every-character\n"
      "text 1 1 9 \"ab\"\ntext 1 2 9 \"c\"\n");
  // Width 4 pads row 1 with two literal blanks and row 2 with a run of three. Blanks get no colour
  // code even with colour-every-character, and the colour for 'c' comes before its new line. One
  // of the five new lines separates the rows; the other four close the image.
  EXPECT_EQ(crunch(source), (std::vector<uint8_t>{31, 16, 9, 'a', 9, 'b', ' ', ' ', 9, 24, 'c', 25,
                                                  2, 24, 24, 24, 24}));
}

TEST(ScreenCruncherTest, IncludesAndLayers) {
  const ScreenSource source = parse(
      "image s\nrows 1 6\ninclude frame.inc\n"
      "shade 2 2 15 7 8 4 \"ab-cd e\"\n"
      "art 3 4 13 shadow 1 1 176 5\n|█ ▀|\npaint\n|. 1|\nend\n",
      {{"frame.inc", "box 1 1 10 5 15 7 8\nhline 3 1 10 15 7 8\nvline 8 3 5 15 7 8\n"}});
  // The divider ends must become joints: 195 and 180 where the hline meets the sides, 194 where
  // the vline leaves the hline, 193 where it meets the bottom. Along the top edge, column 2
  // touches the corner and takes 7, while column 4 takes 8.
  EXPECT_EQ(source.at(1, 1)->character, 218);
  EXPECT_EQ(source.at(1, 1)->attribute, 15);
  EXPECT_EQ(source.at(2, 1)->attribute, 7);
  EXPECT_EQ(source.at(4, 1)->attribute, 8);
  EXPECT_EQ(source.at(10, 5)->character, 217);
  EXPECT_EQ(source.at(1, 3)->character, 195);
  EXPECT_EQ(source.at(10, 3)->character, 180);
  EXPECT_EQ(source.at(8, 3)->character, 194);
  EXPECT_EQ(source.at(8, 5)->character, 193);
  // The hyphen takes the MARK colour 4 and ends the word, so 'c' starts again at 15, as 'e' does
  // after the space.
  const std::vector<int> shades = {15, 7, 4, 15, 7, 0, 15};
  for (size_t i = 0; i < shades.size(); ++i) {
    if (i == 5) continue;  // the space
    EXPECT_EQ(source.at(2 + static_cast<int>(i), 2)->attribute, shades[i]) << i;
  }
  // The picture covers columns 3 to 5 of row 4. The '.' in the paint line keeps the layer's 13,
  // and the '1' recolours the third cell.
  EXPECT_EQ(source.at(3, 4)->character, 219);
  EXPECT_EQ(source.at(3, 4)->attribute, 13);
  EXPECT_FALSE(source.at(4, 4)) << "a space in a picture is transparent";
  EXPECT_EQ(source.at(5, 4)->character, 223);
  EXPECT_EQ(source.at(5, 4)->attribute, 1);
  // The block at column 3, row 4 casts its shadow one right and one down, onto the frame's bottom
  // edge, which the later layer overpaints.
  EXPECT_EQ(source.at(4, 5)->character, 176) << "the shadow";
  EXPECT_EQ(source.at(4, 5)->attribute, 5);
  expect_draws_canvas(source);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits;
// the message needs to be only a part of the error text.
struct BadSource {
  std::string name;
  std::string text;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadSource's namespace;
// otherwise failures would print the struct's raw bytes.
void PrintTo(const BadSource& c, std::ostream* out) { *out << c.name; }

class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, IsRefusedWithItsLine) {
  const BadSource& bad = GetParam();
  try {
    // The included file names itself, so only a nesting limit can end the IncludeLoop case.
    // Crunching belongs inside the try because a refusal may come from either stage.
    const ScreenSource source = parse(bad.text, {{"loop.inc", "include loop.inc\n"}});
    (void)crunch(source);
    FAIL() << "accepted";
  } catch (const SourceError& error) {
    EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
  }
}

// NameWithZeroByte passes the length 10 because a plain literal would end at the zero byte and
// leave the acceptable name "m". NotInCodePage holds a complete UTF-8 character, BrokenUtf8 the
// same one without its last byte. TooFewNewLines asks for 2 where rows 1 to 5 need 4 between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSourceTest,
    ::testing::Values(
        BadSource{"NoImage", "rows 1 2\n", "no image statement"},
        BadSource{"NameNoIdentifier", "image menu,2\n", "test.txt:1: an image name is"},
        BadSource{"NameWithZeroByte", std::string("image m\0n\n", 10),
                  "test.txt:1: an image name is"},
        BadSource{"NameStartingWithDigit", "image 2menu\n", "test.txt:1: an image name is"},
        BadSource{"UnknownStatement", "image s\ncircle 1 1\n", "test.txt:2: unknown statement"},
        BadSource{"OffTheScreen", "image s\ntext 79 1 7 \"abc\"\n", "passes the edge"},
        BadSource{"ColumnOutOfRange", "image s\ntext 81 1 7 \"a\"\n", "81 lies outside 1 to 80"},
        BadSource{"BadColour", "image s\ntext 1 1 16 \"a\"\n", "16 lies outside 0 to 15"},
        BadSource{"BadBackground", "image s\ntext 1 1 7/8 \"a\"\n", "8 lies outside 0 to 7"},
        BadSource{"NotANumber", "image s\nrows one 2\n", "'one' is not a number"},
        BadSource{"NoString", "image s\ntext 1 1 7\n", "a quoted string is missing"},
        BadSource{"NotInCodePage", "image s\ntext 1 1 7 \"\xE2\x82\xAC\"\n", "code page 437"},
        BadSource{"BrokenUtf8", "image s\ntext 1 1 7 \"\xE2\x82\"\n", "broken UTF-8"},
        BadSource{"ArtWithoutEnd", "image s\nart 1 1 7\n|ab|\n", "art without 'end'"},
        BadSource{"PaintMismatch", "image s\nart 1 1 7\n|ab|\n|cd|\npaint\n|11|\nend\n",
                  "paint lines do not match"},
        BadSource{"BadPaint", "image s\nart 1 1 7\n|ab|\npaint\n|1x|\nend\n",
                  "'x' is no colour digit"},
        BadSource{"IncludeLoop", "image s\ninclude loop.inc\n", "includes nest too deep"},
        BadSource{"MissingInclude", "image s\ninclude none.inc\n", "no file none.inc"},
        BadSource{"PaintedOutsideRows", "image s\nrows 2 3\ntext 1 1 7 \"a\"\n",
                  "row 1 is painted but lies outside"},
        BadSource{"TooFewNewLines", "image s\nrows 1 5\nnewlines 2\ntext 1 5 7 \"a\"\n",
                  "needs 4 new lines"},
        BadSource{"DrawingPrefix", "image s\nprefix 65\n", "colour codes and the codes 28 to 31"},
        // Numbers out of range, also beyond an int, are refused like any other.
        BadSource{"PrefixByteAbove255", "image s\nprefix 24 256\n",
                  "test.txt:2: 256 lies outside 0 to 255"},
        BadSource{"PrefixByteBeyondInt", "image s\nprefix 24 99999999999\n",
                  "test.txt:2: 99999999999 lies outside 0 to 255"},
        BadSource{"PrefixByteNotANumber", "image s\nprefix 24 x\n",
                  "test.txt:2: 'x' is not a number"},
        BadSource{"NegativePrefixByte", "image s\nprefix -1\n",
                  "test.txt:2: -1 lies outside 0 to 255"},
        BadSource{"RowBeyondInt", "image s\nrows 1 99999999999\n",
                  "test.txt:2: 99999999999 lies outside 1 to 25"},
        BadSource{"ColumnBeyondInt", "image s\ntext -99999999999 1 7 \"a\"\n",
                  "test.txt:2: -99999999999 lies outside 1 to 80"},
        BadSource{"NewLinesBeyondInt", "image s\nnewlines 99999999999\n",
                  "test.txt:2: 99999999999 lies outside 0 to 65535"},
        BadSource{"ColourBeyondInt", "image s\ntext 1 1 99999999999/0 \"a\"\n",
                  "test.txt:2: 99999999999 lies outside 0 to 15"},
        BadSource{"ShadowBeyondInt", "image s\nart 1 1 7 shadow 1 99999999999 219 8\n|a|\nend\n",
                  "test.txt:2: 99999999999 lies outside -25 to 25"},
        BadSource{"ShadowGlyphZero", "image s\nart 1 1 7 shadow 1 1 0 8\n|a|\nend\n",
                  "test.txt:2: 0 lies outside 1 to 255"}),
    [](const ::testing::TestParamInfo<BadSource>& case_info) { return case_info.param.name; });

TEST(ScreenCruncherTest, GeneratedSourceMapsEveryImage) {
  // Image names turn into C++ identifiers, each part between underscores capitalised: artist_form
  // gives kArtistForm and kArtistFormImage.
  const std::string source = stored_screens_source({{"title", {1, 2, 255}}, {"artist_form", {24}}});
  EXPECT_NE(
      source.find("constexpr std::array<uint8_t, 3> kTitleImage = {\n    0x01, 0x02, 0xFF,\n};"),
      std::string::npos);
  EXPECT_NE(source.find("case StoredScreen::kArtistForm: return kArtistFormImage;"),
            std::string::npos);
}

}  // namespace
}  // namespace appgen::screens

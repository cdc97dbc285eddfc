// The title, the menu passes, the light bar, the prompt spinner, the pulse
// and the closing screen on the virtual clock.
#include "appgen/flow/flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "appgen/console/testing/scratch_directory.h"
#include "appgen/console/testing/scripted_host.h"
#include "appgen/forms/forms.h"
#include "appgen/images/screens.h"
#include "appgen/images/stored_screens.h"

namespace appgen {
namespace {

using testing::ScriptedHost;

// Scan codes as they follow a kKeyExtended byte. 72 and 80 are also the character codes of 'H' and
// 'P', which is why those plain letters move the bar in the cases below.
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;

// A scripted host that types the menu's keys after the title.
class Host : public ScriptedHost {
 public:
  // Keys typed from now on arrive at `at_ms`, once the title has moved on.
  void advance_typing(int64_t at_ms) { typing_at_ms_ = at_ms; }
  void press_arrow(uint8_t scan_code) { type_at(typing_at_ms_, {kKeyExtended, scan_code}); }
  void press_keys(std::string_view keys) { type_at(typing_at_ms_, keys); }

 private:
  int64_t typing_at_ms_ = 0;
};

// The menu image as MenuPass draws it on a cleared screen.
VideoPage menu_reference() {
  ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  draw_stored_screen(console, StoredScreen::kMenu);
  return console.video();
}

// Columns and rows count from 1, and a cell is two bytes: the character, then its attribute. With
// 80 cells a row takes 160 bytes, so column 24 of row 7 has its character at 160 * 6 + 2 * 23 =
// 1006 and its attribute at 1007.
uint8_t page_char(const VideoPage& page, int column, int row) {
  return page[160 * (row - 1) + 2 * (column - 1)];
}
uint8_t page_attr(const VideoPage& page, int column, int row) {
  return page[160 * (row - 1) + 2 * (column - 1) + 1];
}

// Whether the menu image writes this cell.
bool menu_writes(int column, int row) {
  VideoPage page{};
  // 0x01 marks the cells as untouched before the image is drawn; a cell that still holds it
  // afterwards was skipped. This relies on the image writing no character 0x01 of its own.
  page.fill(0x01);
  const std::span<const uint8_t> image = stored_screen_image(StoredScreen::kMenu);
  DrawScreenImage(page, image.data(), image.size());
  return page_char(page, column, row) != 0x01;
}

// Checks that the screen shows the menu image on a cleared screen, the
// selected item's label (0: none) covered by its highlight in white on black.
void expect_menu_with_bar(const VideoPage& page, int selected) {
  const VideoPage reference = menu_reference();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      // Item n has its label on row 6 + n, in the 24 columns from 24 to 47: item 3 is on row 9 and
      // takes its text from kMenuHighlights[2].
      if (selected > 0 && row == 6 + selected && column >= 24 && column < 24 + 24) {
        // A failed ASSERT returns from this helper only, so one bad cell ends the comparison but
        // the calling test runs on.
        ASSERT_EQ(page_char(page, column, row),
                  static_cast<uint8_t>(kMenuHighlights[static_cast<size_t>(selected - 1)]
                                                      [static_cast<size_t>(column - 24)]));
        ASSERT_EQ(page_attr(page, column, row), 0x0F);
        continue;
      }
      ASSERT_EQ(page_char(page, column, row), page_char(reference, column, row));
      // A blank shows only its background; the screen is cleared in
      // whatever colour the text had.
      const uint8_t shown_bits = page_char(page, column, row) == ' ' ? 0xF0 : 0xFF;
      ASSERT_EQ(page_attr(page, column, row) & shown_bits,
                page_attr(reference, column, row) & shown_bits);
    }
  }
}

struct MenuCase {
  std::string name;
  std::vector<uint8_t> keys;
  int chosen;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class RunMenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(RunMenuTest, ChoosesTheItemUnderTheBar) {
  Host host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  for (const uint8_t key : GetParam().keys) host.type({key});
  const int chosen = RunMenu(console);
  EXPECT_EQ(chosen, GetParam().chosen);
  EXPECT_EQ(host.keys_left(), 0u);
  expect_menu_with_bar(host.presented, chosen);
}

// The bar wraps at both ends: five downs from item 1 pass 2, 3, 4 and 5 and come back to 1, and
// one up gives 5. The 0 before a scan code moves nothing by itself. The codes in the last case
// must neither move the bar nor end the menu, so its final 13 still picks item 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunMenuTest,
    ::testing::Values(
        MenuCase{"EnterTakesItemOne", {13}, 1}, MenuCase{"UpOnItemOneGivesFive", {0, kUp, 13}, 5},
        MenuCase{"DownOnFiveGivesOne", {0, kDown, 0, kDown, 0, kDown, 0, kDown, 0, kDown, 13}, 1},
        MenuCase{"DownMovesOneItem", {0, kDown, 0, kDown, 0, kDown, 13}, 4},
        MenuCase{"UpTwiceFromOneGivesFour", {0, kUp, 0, kUp, 13}, 4},
        MenuCase{"PlainHMovesUp", {'H', 13}, 5}, MenuCase{"PlainPMovesDown", {'P', 'P', 13}, 3},
        MenuCase{"LowerCaseLettersDoNothing", {'h', 'p', 13}, 1},
        MenuCase{"NoOtherKeySelects",
                 {27, '2', '5', 'C', 'Q', 'A', 9, ' ', 8, 0, kLeft, 0, kRight, 0, 59, 13},
                 1}),
    [](const ::testing::TestParamInfo<MenuCase>& case_info) { return case_info.param.name; });

TEST(DrawMenuTest, RedrawsTheWholeImageUnderTheBar) {
  ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  draw_stored_screen(console, StoredScreen::kMenu);
  // Scribble over the menu; only the image's cells come back.
  console.TextColor(12);
  // DrawMenu starts with 12 on 2 as the current colours, so a redraw that leaned on the caller's
  // colours would show 0x2C in the cells checked below.
  console.TextBackground(2);
  console.GotoXY(1, 3);
  // Eleven rows of 80, 880 characters, cover rows 3 to 13 exactly and leave the cursor at the
  // start of row 14.
  for (int i = 0; i < 11 * kScreenColumns; ++i) console.Write('#');
  DrawMenu(console, 3);
  const VideoPage reference = menu_reference();
  for (int row = 3; row <= 13; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      if (row == 9 && column >= 24 && column < 48) {
        EXPECT_EQ(host.presented_attr(column, row), 0x0F);
      } else if (menu_writes(column, row)) {
        EXPECT_EQ(host.presented_char(column, row), page_char(reference, column, row));
        EXPECT_EQ(host.presented_attr(column, row), page_attr(reference, column, row));
      } else {
        // Cells the image skips keep what was there, so DrawMenu does not clear the screen first.
        EXPECT_EQ(host.presented_char(column, row), '#');
      }
    }
  }
  EXPECT_EQ(host.presented_text(24, 9, 24), "..Carrier....Applicant..");
  // The highlight ends with a line end; the colours are back to 7 on 0.
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 10);
  EXPECT_EQ(console.TextAttr(), 0x07);
}

TEST(DrawMenuTest, ZeroHighlightsNothing) {
  ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(40, 20);
  DrawMenu(console, 0);
  expect_menu_with_bar(host.presented, 0);
  // With no bar there is no label to write through the cursor, so it stays where the caller put
  // it; a bar leaves it on the line below.
  EXPECT_EQ(console.WhereX(), 40);
  EXPECT_EQ(console.WhereY(), 20);
}

TEST(RunMenuTest, LabelsComeBackWhenTheBarLeaves) {
  Host host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  // Three arrows and Enter make seven codes, and the hook runs before each is read, so screens[i]
  // is the menu after i codes. Index 4 follows two whole arrows (bar on 3), index 6 three (bar on
  // 4).
  host.press_arrow(kDown);
  host.press_arrow(kDown);
  host.press_arrow(kDown);
  host.type({13});
  std::vector<std::pair<std::string, std::string>> rows_9_and_10;
  std::vector<VideoPage> screens;
  host.on_wait_key = [&](const ScriptedHost& h) {
    rows_9_and_10.emplace_back(h.presented_text(24, 9, 24), h.presented_text(24, 10, 24));
    screens.push_back(h.presented);
  };
  EXPECT_EQ(RunMenu(console), 4);
  // The bar on items 1, 1 (the second code of an arrow), 2, 2, 3, 3, 4.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_EQ(rows_9_and_10[4].first, "..Carrier....Applicant..");
  EXPECT_EQ(rows_9_and_10[4].second, "..Distro Site Applicant.");
  expect_menu_with_bar(screens[4], 3);
  EXPECT_EQ(rows_9_and_10[6].first, "..Vga Artist Applicant..");
  EXPECT_EQ(rows_9_and_10[6].second, "..BBS.Site....Applicant.");
  expect_menu_with_bar(screens[6], 4);
}

TEST(PressKeyPromptTest, DrawsThePromptAndSpinsUntilAKeyWaits) {
  Host host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  // A cycle is four frames of 50 ms, and a waiting key is noticed only between cycles, at 200, 400
  // or 600 ms. 430 falls inside the third cycle, which runs to its end: 12 frames.
  host.type_at(430, "k");
  struct Frame {
    uint8_t character;
    uint8_t attribute;
    int cursor_column;
  };
  std::vector<Frame> frames;
  host.on_sleep = [&](const ScriptedHost& h, int delay_ms) {
    EXPECT_EQ(delay_ms, 50);
    frames.push_back({h.presented_char(29, 1), h.presented_attr(29, 1), h.presented_column});
  };
  PressKeyPrompt(console, kTitlePrompt);
  // The key came at 430 ms; it is seen at the end of the cycle, at 600 ms.
  EXPECT_EQ(host.now_ms(), 600);
  EXPECT_EQ(host.keys_left(), 1u) << "the key stays unread";
  EXPECT_EQ(host.presented_text(1, 1, 28), "[\xFEPress a Key To Continue\xFE] ");
  // One hex digit per column, the foreground on black: bracket F, square 7, the 23 characters of
  // the sentence in 8, square 7, then bracket and trailing blank F, together 28.
  const std::string colours = "F7" + std::string(23, '8') + "7FF";
  for (int column = 1; column <= 28; ++column) {
    EXPECT_EQ(host.presented_attr(column, 1), std::stoi(colours.substr(column - 1, 1), nullptr, 16))
        << "column " << column;
  }
  const std::vector<uint8_t> cycle = {196, '\\', 179, '/'};
  ASSERT_EQ(frames.size(), 12u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].character, cycle[i % 4]) << "frame " << i;
    EXPECT_EQ(frames[i].attribute, 0x04);
    EXPECT_EQ(frames[i].cursor_column, 29) << "the cursor stands on the spinner";
  }
}

TEST(PressKeyPromptTest, DropsAKeyAlreadyWaiting) {
  Host host;
  Console console(host);
  // Waiting at time 0, before the prompt starts. Were it kept, the prompt would end after the
  // first cycle, at 200 ms, and ReadKey would return 'x'. Instead 'y', just too late for the check
  // at 1000, is seen at 1200.
  host.type("x");
  host.type_at(1010, "y");
  PressKeyPrompt(console, kTitlePrompt);
  EXPECT_EQ(host.now_ms(), 1200);
  EXPECT_EQ(console.ReadKey(), 'y');
}

TEST(PulseTextTest, BrightensFlashesAndFades) {
  Host host;
  Console console(host);
  console.TextBackground(1);
  console.GotoXY(5, 3);
  std::vector<uint8_t> attributes;
  std::vector<int64_t> times;
  host.on_sleep = [&](const ScriptedHost& h, int delay_ms) {
    EXPECT_EQ(delay_ms, 100);
    attributes.push_back(h.presented_attr(5, 3));
    // The hook runs before the clock moves on, so the first step is stamped 0 and the fifth 400;
    // the last pause then ends at 500.
    times.push_back(h.now_ms());
    EXPECT_EQ(h.presented_text(5, 3, 3), "abc");
  };
  PulseText(console, "abc", 100);
  // The background stays 1 throughout, as the high digit; the foreground goes 8, 7, 15, 7, 8, with
  // one pause each.
  EXPECT_EQ(attributes, (std::vector<uint8_t>{0x18, 0x17, 0x1F, 0x17, 0x18}));
  EXPECT_EQ(times, (std::vector<int64_t>{0, 100, 200, 300, 400}));
  EXPECT_EQ(host.now_ms(), 500);
  // After the fifth pause the text is left in colour 0, giving 0x10; the cursor ends behind it at
  // column 5 + 3 = 8.
  for (int column = 5; column <= 7; ++column) EXPECT_EQ(host.presented_attr(column, 3), 0x10);
  EXPECT_EQ(console.WhereX(), 8);
  EXPECT_EQ(console.WhereY(), 3);
}

TEST(ClosingScreenTest, StoredLinesKeepTheirLayout) {
  EXPECT_EQ(kCreditLine.size(), 60u);
  // The blanks belong to the stored line: 17 before, 35 characters of text, 8 after, 60 in all.
  // The text therefore starts in column 18, the cell that the next test samples.
  EXPECT_EQ(kCreditLine.substr(0, 18), std::string(17, ' ') + "C");
  EXPECT_EQ(kCreditLine.substr(51), "n" + std::string(8, ' '));
  EXPECT_EQ(kCreditLine.substr(17, 8), "Code By ");
  EXPECT_NE(kCreditLine.find(" -=- Ansi by "), std::string_view::npos);
  EXPECT_EQ(kUploadRequest.size(), 32u);
  EXPECT_EQ(kBbsLine.size(), 31u);
  // The upload goes to the credited coder on the BBS of the last line.
  EXPECT_NE(kUploadRequest.find("Kestrel"), std::string_view::npos);
  EXPECT_NE(kCreditLine.find("Code By Kestrel "), std::string_view::npos);
  EXPECT_NE(kUploadRequest.find("Nullpoint"), std::string_view::npos);
  EXPECT_NE(kBbsLine.find("Nullpoint"), std::string_view::npos);
}

TEST(ClosingScreenTest, PulsesTheCreditThenShowsTheLinesInDimGrey) {
  Host host;
  Console console(host);
  console.TextColor(7);
  console.GotoXY(10, 10);
  console.Write("leftover");
  std::vector<uint8_t> credit_colours;
  std::vector<bool> upload_shown;
  host.on_sleep = [&](const ScriptedHost& h, int delay_ms) {
    EXPECT_EQ(delay_ms, 200);
    credit_colours.push_back(h.presented_attr(18, 2));
    upload_shown.push_back(h.presented_text(1, 4, 32) == kUploadRequest);
  };
  ClosingScreen(console);
  // The first five match the steps of PulseText, which ends in colour 0; the sixth shows the line
  // written again in 8. Six pauses of 200 ms give the 1200 below.
  EXPECT_EQ(credit_colours, (std::vector<uint8_t>{0x08, 0x07, 0x0F, 0x07, 0x08, 0x08}));
  EXPECT_EQ(upload_shown, std::vector<bool>(6, false))
      << "the other lines come after the last pause";
  EXPECT_EQ(host.now_ms(), 1200);
  EXPECT_EQ(host.presented_text(1, 2, 60), kCreditLine);
  EXPECT_EQ(host.presented_text(1, 3, 80), std::string(80, ' '));
  EXPECT_EQ(host.presented_text(1, 4, 32), kUploadRequest);
  EXPECT_EQ(host.presented_text(1, 5, 31), kBbsLine);
  EXPECT_EQ(host.presented_text(10, 10, 8), std::string(8, ' ')) << "the screen was cleared";
  for (int column = 1; column <= 60; ++column) EXPECT_EQ(host.presented_attr(column, 2), 0x08);
  for (int column = 1; column <= 32; ++column) EXPECT_EQ(host.presented_attr(column, 4), 0x08);
  for (int column = 1; column <= 31; ++column) EXPECT_EQ(host.presented_attr(column, 5), 0x08);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 6);
}

// Stand-ins for the forms that note which one ran and leave a mark on the
// screen, which the next pass must clear.
std::vector<std::string> forms_run;
void mark_screen(Console& console, const char* name) {
  forms_run.emplace_back(name);
  console.GotoXY(1, 20);
  console.Write(std::string(80, 'Z'));
}
// The order is that of menu items 1 to 4; item 5 has no form and quits.
const ApplicationForms kRecordingForms{
    [](Console& console) { mark_screen(console, "artist"); },
    [](Console& console) { mark_screen(console, "coder"); },
    [](Console& console) { mark_screen(console, "carrier"); },
    [](Console& console) { mark_screen(console, "bbs site"); },
};

class FlowTest : public ::testing::Test {
 protected:
  // forms_run is shared by the tests, so without this a test would also see the forms run by an
  // earlier one in the same process.
  void SetUp() override { forms_run.clear(); }
};

TEST_F(FlowTest, EveryPassStartsOnItemOne) {
  Host host;
  Console console(host);
  host.type_at(100, "x");  // ends the title
  // The title ends at 200 ms, at the close of the prompt's first cycle, so keys due at 1000 can
  // only reach the menu.
  host.advance_typing(1000);
  host.press_arrow(kDown);  // coder
  host.press_keys("\r");
  host.press_keys("\r");    // artist: the bar is back on item 1
  host.press_keys("PP\r");  // carrier
  host.press_arrow(kUp);    // quit
  host.press_keys("\r");
  // The screen at the first key read of each pass: after the title, and
  // after each form.
  std::vector<VideoPage> pass_starts;
  host.on_wait_key = [&](const ScriptedHost& h) {
    // When the hook runs, the clock already stands at the arrival of the next key, so the first
    // menu wait shows 1000 although the title ended at 200; the title's own waits stay below that.
    if (h.now_ms() < 1000) return;  // the title
    // Equal counts mean that no screen has been taken since the last form ran: 0 and 0 in the
    // first pass, 1 and 1 after the coder form. Taking one breaks the tie until another form runs,
    // so three forms and the quitting pass give four screens.
    if (pass_starts.size() == forms_run.size()) pass_starts.push_back(h.presented);
  };
  run_appgen(console, kRecordingForms);
  EXPECT_EQ(forms_run, (std::vector<std::string>{"coder", "artist", "carrier"}));
  ASSERT_EQ(pass_starts.size(), 4u);
  for (const VideoPage& page : pass_starts) expect_menu_with_bar(page, 1);
  EXPECT_EQ(host.presented_text(1, 2, 60), kCreditLine) << "the closing screen";
}

TEST_F(FlowTest, TitleWaitsForAKeyPressedAfterThePromptAppears) {
  Host host;
  Console console(host);
  host.type("x");  // pressed before the prompt: dropped
  host.type_at(1010, "y");
  host.type_at(5000, {0, kUp, 13});
  struct Wait {
    int64_t at_ms;
    bool title_shown;
  };
  std::vector<Wait> waits;
  host.on_wait_key = [&](const ScriptedHost& h) {
    waits.push_back({h.now_ms(), h.presented_text(38, 7, 18) == "Join A Cool Group!"});
  };
  run_appgen(console, kRecordingForms);
  ASSERT_GE(waits.size(), 3u);
  EXPECT_EQ(waits[0].at_ms, 0);  // the prompt drops the early key
  EXPECT_TRUE(waits[0].title_shown);
  EXPECT_EQ(waits[1].at_ms, 1200);  // the key that ends the prompt is read and ignored
  EXPECT_TRUE(waits[1].title_shown);
  EXPECT_FALSE(waits[2].title_shown);
  EXPECT_EQ(waits[2].at_ms, 5000);
  EXPECT_TRUE(forms_run.empty());
}

// The title reads one key code: an arrow that ends it leaves its scan code
// waiting, and the menu takes that as a move of the bar.
TEST_F(FlowTest, ArrowEndingTheTitleMovesTheBar) {
  Host host;
  Console console(host);
  // The prompt ends at 200 ms, the title reads the 0, and the menu then gets 80, the same code as
  // a plain 'P': the bar goes from 1 to 2.
  host.type_at(100, {kKeyExtended, kDown});
  host.advance_typing(1000);
  host.press_keys("\r");  // item 2 already
  host.press_arrow(kUp);  // the next pass starts on item 1: up to quit
  host.press_keys("\r");
  run_appgen(console, kRecordingForms);
  EXPECT_EQ(forms_run, std::vector<std::string>{"coder"});
}

TEST_F(FlowTest, TitleScreenAndItsPrompt) {
  Host host;
  Console console(host);
  host.type_at(200, "x");
  host.on_wait_key = [](const ScriptedHost& h) {
    EXPECT_FALSE(h.presented_shape.visible()) << "the cursor is hidden from the start";
    EXPECT_EQ(h.presented_text(1, 1, 28), "[\xFEPress a Key To Continue\xFE] ");
    EXPECT_EQ(h.presented_text(38, 7, 18), "Join A Cool Group!");
    EXPECT_EQ(h.presented_text(15, 16, 8), "Quorvane");
    EXPECT_EQ(h.presented_text(1, 17, 80), std::string(80, ' '));
    EXPECT_EQ(h.presented_attr(1, 20), 0x07) << "cleared in light grey on black";
    // Leaves run_appgen from inside its first key wait. 42 is told apart from the 255 of
    // Ctrl-Break, and a normal return reaches FAIL.
    throw ProgramExit{42};
  };
  try {
    run_appgen(console, kRecordingForms);
    FAIL() << "the title did not wait";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 42);
  }
}

TEST_F(FlowTest, CtrlBreakAtTheTitleEndsWithTheBreakMark) {
  Host host;
  Console console(host);
  // 500 lies inside a 200 ms cycle: the break takes effect at once and does not wait for the
  // cycle's end as a key does.
  host.press_break_at(500);
  try {
    run_appgen(console, kRecordingForms);
    FAIL() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  // The spinner's next write notices it.
  EXPECT_EQ(host.now_ms(), 500);
  EXPECT_EQ(host.presented_text(29, 1, 2), "^C");
}

TEST_F(FlowTest, QuittingAtOnceWritesNoFileAndLeavesTheCursorHidden) {
  const testing::ScratchDirectory directory("flow-quit");
  // Form files are created by bare name, so they would land in the current directory. Being
  // declared second, `inside` is destroyed first, before the directory it refers to.
  const testing::CurrentDirectory inside(directory.path());
  Host host;
  Console console(host);
  host.type_at(100, "x");
  host.advance_typing(1000);
  host.press_arrow(kUp);
  host.press_keys("\r");
  run_appgen(console, ApplicationForms{ArtistForm, CoderForm, CarrierForm, BbsSiteForm});
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
  EXPECT_FALSE(console.cursor_shape().visible());
  EXPECT_EQ(console.cursor_shape().start_line, 1);
  EXPECT_EQ(console.cursor_shape().end_line, 0);
  EXPECT_EQ(host.presented_text(1, 4, 32), kUploadRequest);
}

TEST_F(FlowTest, ApplicationItemsOpenTheirForms) {
  // The real forms: each shows its screen and the cursor once it opens.
  struct Item {
    int downs;
    int form_row_2_column;  // where the form's screen shows its first title
    std::string title;
    int title_row;
  };
  for (const Item& item :
       {Item{0, 4, "identification", 2}, Item{1, 42, "group information", 2},
        Item{2, 42, "tell us a little about yourself", 11}, Item{3, 22, "-QVN TEAM-", 1}}) {
    Host host;
    Console console(host);
    host.type_at(100, "x");
    host.advance_typing(1000);
    for (int i = 0; i < item.downs; ++i) host.press_arrow(kDown);
    host.press_keys("\ra");  // choose, then the first field's first key
    bool seen = false;
    host.on_wait_key = [&](const ScriptedHost& h) {
      // One key left means the menu has taken Enter and the form's first field is waiting for 'a';
      // the earlier waits, in the title and the menu, have at least two.
      if (h.keys_left() != 1) return;
      seen = true;
      EXPECT_EQ(h.presented_text(item.form_row_2_column, item.title_row,
                                 static_cast<int>(item.title.size())),
                item.title);
      EXPECT_TRUE(h.presented_shape.visible());
    };
    const ApplicationForms real{ArtistForm, CoderForm, CarrierForm, BbsSiteForm};
    // After 'a' the field asks for another key and the script has none, so the form never gets as
    // far as its file.
    EXPECT_THROW(run_appgen(console, real), testing::ScriptExhausted);
    EXPECT_TRUE(seen) << item.title;
  }
}

}  // namespace
}  // namespace appgen

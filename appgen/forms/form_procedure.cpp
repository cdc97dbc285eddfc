/*
 * Takes one form from its drawn screen to a finished file. The answers stay in memory, one string
 * per field, so nothing is created on disk until the last field, the key wait and a name of 2 to 8
 * characters are done. For a line, write_line passes on the first result that is not kIoOk, and
 * check_io receives it with the location of the statement it belongs to.
 */
#include "appgen/forms/form_procedure.h"

#include <string>
#include <vector>

#include "appgen/forms/field_editor.h"

namespace appgen {
namespace {

constexpr int kEchoColour = 11;
constexpr uint16_t kNameLimit = 9;  // up to 8 characters
constexpr size_t kShortestName = 2;
constexpr std::string_view kRuleLine =
    "--------------------------------------------------------------------------------";
static_assert(kRuleLine.size() == 80);

// A line and its line end as one statement: a failing part ends it.
int write_line(TextFile& file, std::string_view text) {
  const int result = file.Write(text);
  return result != kIoOk ? result : file.WriteLn();
}

std::string ask_file_name(Console& console) {
  console.ClrScr();
  console.WriteLn("What Should We Name The FIle? (Do *NOT* put The .EXT)");
  console.GotoXY(1, 2);
  console.WriteLn("[........];");
  // Columns 2 to 9 are the eight dots, as many as kNameLimit allows.
  console.GotoXY(2, 2);
  // A name of one character is refused silently: the field starts again
  // where the cursor stands, the refused character left on the screen.
  std::string name;
  do {
    // ReadField empties `name` first: after "a" and then "bc" the screen shows abc, but the name
    // is "bc".
    ReadField(console, kNameLimit, name);
  } while (name.size() < kShortestName);
  return name;
}

}  // namespace

void KickKeyWait(Console& console, std::string_view text, int highlight_colour, int base_colour,
                 int pause_ms) {
  const int length = static_cast<int>(text.size());
  int position = 1;
  bool forward = true;
  for (;;) {
    for (int i = 1; i <= length; ++i) {
      console.TextColor(i == position ? highlight_colour : base_colour);
      console.Write(static_cast<uint8_t>(text[static_cast<size_t>(i - 1)]));
    }
    console.Delay(pause_ms);
    if (forward && position < length) {
      ++position;
    } else if (!forward && position > 1) {
      --position;
    }
    // Turning on arrival shows each end once: three characters light up as 1, 2, 3, 2, 1, 2.
    if (position == length || position == 1) forward = !forward;
    for (int i = 0; i < length; ++i) console.Write('\b');
    if (console.KeyPressed()) return;
  }
}

void run_form(Console& console, const FormDefinition& form) {
  draw_stored_screen(console, form.screen);
  ShowCursor(console);
  console.TextColor(kEchoColour);
  std::vector<std::string> answers(form.fields.size());
  for (size_t i = 0; i < form.fields.size(); ++i) {
    console.GotoXY(form.fields[i].column, form.fields[i].row);
    ReadField(console, form.fields[i].limit, answers[i]);
  }
  console.GotoXY(1, 24);
  console.Write(std::string(32, ' '));
  // The blanks leave the cursor in column 33, so the text starts there. The key that ends the wait
  // stays unread; if it is Enter, the still empty name field ignores it.
  KickKeyWait(console, "Kick a Key", 8, 7, 30);

  const std::string path = ask_file_name(console) + std::string(form.extension);
  TextFile file(console.files());
  check_io(file.Rewrite(path), kCreateLocation);
  check_io(write_line(file, form.title_line), kTitleLineLocation);
  check_io(write_line(file, kRuleLine), kRuleLineLocation);
  for (const std::string& answer : answers) {
    check_io(write_line(file, std::string(kAnswerPrefix) + answer), kAnswerLineLocation);
  }
  console.TextColor(kEchoColour);
  check_io(file.Close(), kCloseLocation);
}

}  // namespace appgen

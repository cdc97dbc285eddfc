// The four forms end to end on the scripted console: the fields' places and
// limits, the exact bytes of each application file, the file-name rules,
// "Kick a Key", and the runtime errors of the file statements.
#include "appgen/forms/form_procedure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "appgen/console/testing/memory_file_system.h"
#include "appgen/console/testing/scratch_directory.h"
#include "appgen/console/testing/scripted_host.h"
#include "appgen/forms/forms.h"

namespace appgen {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

constexpr uint8_t kCr = kKeyEnter;

// Where the cursor must stand when a field starts, counted from 1, and the field's limit, which is
// one more than the characters it keeps.
struct Place {
  int column;
  int row;
  int limit;
};

// The fields as the forms list them: (column, row, limit) in asking order.
const std::vector<Place> kArtistPlaces = {
    {11, 3, 20},  {35, 3, 3},   {16, 5, 20},  {14, 6, 34},  {15, 7, 34},  {14, 8, 34},
    {18, 9, 24},  {27, 12, 10}, {22, 15, 24}, {2, 19, 37},  {2, 20, 37},  {2, 21, 37},
    {2, 22, 37},  {54, 3, 34},  {56, 5, 34},  {43, 8, 34},  {43, 9, 34},  {40, 12, 34},
    {40, 13, 34}, {40, 14, 34}, {40, 15, 34}, {40, 16, 34}, {40, 17, 34}, {40, 18, 34}};
// Asking order is not screen order: after the fields down to row 22 the form goes back up to row 3
// for the right half.
const std::vector<Place> kCoderPlaces = {
    {11, 3, 20},  {35, 3, 3},   {16, 5, 20},  {14, 6, 34},  {15, 7, 34},  {14, 8, 34}, {17, 9, 24},
    {19, 12, 10}, {23, 13, 24}, {24, 14, 24}, {32, 15, 24}, {25, 16, 24}, {2, 19, 37}, {2, 20, 37},
    {2, 21, 37},  {2, 22, 37},  {54, 3, 34},  {56, 5, 34},  {43, 8, 34},  {43, 9, 34}, {40, 12, 34},
    {40, 13, 34}, {40, 14, 34}, {40, 15, 34}, {40, 16, 34}, {40, 17, 34}, {40, 18, 34}};
// Same places as the artist form except for the eighth field, which starts at column 25 instead of
// 27.
const std::vector<Place> kCarrierPlaces = {
    {11, 3, 20},  {35, 3, 3},   {16, 5, 20},  {14, 6, 34},  {15, 7, 34},  {14, 8, 34},
    {18, 9, 24},  {25, 12, 10}, {22, 15, 24}, {2, 19, 37},  {2, 20, 37},  {2, 21, 37},
    {2, 22, 37},  {54, 3, 34},  {56, 5, 34},  {43, 8, 34},  {43, 9, 34},  {40, 12, 34},
    {40, 13, 34}, {40, 14, 34}, {40, 15, 34}, {40, 16, 34}, {40, 17, 34}, {40, 18, 34}};
// The fields at column 74 hold 33 characters but have only 7 columns left on their row, so a full
// answer puts the other 26 on the row below.
const std::vector<Place> kBbsSitePlaces = {
    {10, 4, 20},  {35, 4, 3},   {16, 6, 20},  {14, 7, 34},  {15, 8, 34},  {14, 9, 34},
    {18, 10, 24}, {5, 15, 10},  {33, 15, 24}, {5, 16, 37},  {33, 16, 37}, {5, 17, 37},
    {33, 17, 37}, {6, 20, 34},  {10, 21, 34}, {15, 22, 34}, {49, 4, 34},  {49, 5, 34},
    {49, 6, 34},  {49, 9, 34},  {49, 10, 34}, {43, 13, 34}, {74, 13, 34}, {43, 14, 34},
    {74, 14, 34}, {44, 17, 34}, {44, 18, 34}, {44, 19, 34}};

// One form with what its run must produce. The file has two lines more than the form has fields,
// the title and the rule: 24 artist fields make 26 lines. The leading spaces of title_line are
// part of the file.
struct FormCase {
  const char* name;
  void (*form)(Console&);
  const std::vector<Place>* places;
  std::string title_line;
  std::string extension;
  size_t file_lines;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

const FormCase kForms[] = {
    {"Artist", ArtistForm, &kArtistPlaces, "           ARTIST APP", ".ART", 26},
    {"Coder", CoderForm, &kCoderPlaces, "     CODER APP", ".COD", 29},
    {"Carrier", CarrierForm, &kCarrierPlaces, " CARRIER APP", ".CAR", 26},
    {"BbsSite", BbsSiteForm, &kBbsSitePlaces, "BBS SITE APP", ".DIS", 30},
};

// Distinct answers that fit every field: "x" first (a one-letter answer).
std::vector<std::string> sample_answers(const std::vector<Place>& places) {
  std::vector<std::string> answers;
  for (size_t i = 0; i < places.size(); ++i) {
    // The field number makes each answer different, so swapped or skipped fields show up in the
    // file. Index 1 gives "f2", which just fits the two characters of the age field's limit of 3.
    const std::string answer = i == 0 ? "x" : "f" + std::to_string(i + 1);
    answers.push_back(answer.substr(0, static_cast<size_t>(places[i].limit - 1)));
  }
  return answers;
}

// Queues each answer followed by Enter. Answers must not be empty: Enter does nothing in an empty
// field, so the next answer would land in that same field and shift the rest.
void type_answers(testing::ScriptedHost& host, const std::vector<std::string>& answers) {
  for (const std::string& answer : answers) {
    host.type(answer);
    host.type({kCr});
  }
}

// Builds the whole file by hand: the title, a rule of 80 dashes, then one line per answer behind a
// four-byte prefix. Every line ends in CR LF, so an answer of n characters takes n + 6 bytes.
std::string expected_file(const std::string& title, const std::vector<std::string>& answers) {
  std::string bytes = title + "\r\n" + std::string(80, '-') + "\r\n";
  for (const std::string& answer : answers) bytes += "\xC0\xC4\xC4\xFE" + answer + "\r\n";
  return bytes;
}

size_t count_lines(const std::string& bytes) {
  size_t lines = 0;
  // Resuming at + 2 steps over the pair just counted. Text after the last CR LF does not count as
  // a line.
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// A form run on the scripted console with its files in memory.
struct FormRun {
  // The console is built from the host and the files, so both must be declared before it; members
  // are constructed in this order and destroyed in reverse.
  testing::ScriptedHost host;
  testing::MemoryFileSystem files;
  Console console{host, files};
};

class Forms : public ::testing::TestWithParam<FormCase> {};

// Runs a form from the first answer to the closed file. The A of APPLY also ends the "Kick a Key"
// wait, which leaves it unread for the name field.
TEST_P(Forms, WriteTheTitleRuleAndOneAnswerLinePerField) {
  const FormCase& c = GetParam();
  FormRun run;
  const std::vector<std::string> answers = sample_answers(*c.places);
  type_answers(run.host, answers);
  run.host.type("APPLY\r");
  c.form(run.console);
  // This has to come before the lookup below, since operator[] on a map adds an empty entry for a
  // missing name.
  ASSERT_EQ(run.files.files.size(), 1u);
  const std::string& bytes = run.files.files["APPLY" + c.extension];
  EXPECT_EQ(bytes, expected_file(c.title_line, answers));
  EXPECT_EQ(count_lines(bytes), c.file_lines);
  // The one-letter answer x: the prefix, the letter, CR LF.
  const size_t third_line = c.title_line.size() + 2 + 82;
  EXPECT_EQ(bytes.substr(third_line, 7), "\xC0\xC4\xC4\xFE\x78\r\n");
  EXPECT_FALSE(run.files.is_open());
  EXPECT_EQ(run.host.keys_left(), 0u);
  EXPECT_EQ(run.console.TextAttr() & 0x0F, 11);
}

// Checks the limits through the file and the places through the cursor at each key read. Every
// field gets its own letter, counting up from A, so text that spills into another field is
// visible.
TEST_P(Forms, AskEachFieldAtItsPlaceWithItsLimit) {
  const FormCase& c = GetParam();
  FormRun run;
  // Every field typed one key past its capacity: the surplus key is dropped.
  std::vector<std::string> typed;
  for (size_t i = 0; i < c.places->size(); ++i) {
    typed.push_back(
        std::string(static_cast<size_t>((*c.places)[i].limit), static_cast<char>('A' + i)));
  }
  type_answers(run.host, typed);
  run.host.type("NAME\r");
  std::vector<std::pair<int, int>> cursor_at_reads;
  // Called at every key read, so the list holds one cursor position per key, surplus keys and
  // Enter included.
  run.host.on_wait_key = [&](const testing::ScriptedHost& seen) {
    cursor_at_reads.emplace_back(seen.presented_column, seen.presented_row);
  };
  c.form(run.console);
  size_t read = 0;
  std::vector<std::string> answers;
  for (const Place& place : *c.places) {
    ASSERT_LT(read, cursor_at_reads.size());
    EXPECT_EQ(cursor_at_reads[read], std::make_pair(place.column, place.row))
        << "field " << answers.size() + 1;
    // Moves to the first read of the next field. With a limit of 20 there are 20 letters and
    // Enter, so the second field starts at read 21.
    read += static_cast<size_t>(place.limit) + 1;  // its keys and Enter
    // The typed text is limit copies of one letter; dropping one leaves the limit - 1 characters
    // the field can hold.
    answers.push_back(typed[answers.size()].substr(1));
  }
  EXPECT_EQ(run.files.files["NAME" + c.extension], expected_file(c.title_line, answers));
}

INSTANTIATE_TEST_SUITE_P(Each, Forms, ::testing::ValuesIn(kForms),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// From column 54, 33 letters fill the 27 columns up to 80 and put the remaining 6 in columns 1 to
// 6 of row 4.
TEST(Form, LongFieldsContinueAtColumnOneOfTheNextRow) {
  FormRun run;
  std::vector<std::string> answers = sample_answers(kArtistPlaces);
  answers[13] = std::string(33, 'm');  // "ansi-music" at column 54 of row 3
  type_answers(run.host, answers);
  run.host.type("LONG\r");
  // A copy of the screen taken before the fifteenth field is typed, because later fields and the
  // name prompt draw over it.
  VideoPage after_field_14{};
  int reads = 0;
  // Counts the reads of the first 14 fields, one per character plus Enter: 2 for "x", 24 for f2 to
  // f9, 16 for f10 to f13 and 34 for the long answer make 76, the zero-based index of the next
  // read.
  const int first_read_of_field_15 = [&] {
    int count = 0;
    for (size_t i = 0; i < 14; ++i) count += static_cast<int>(answers[i].size()) + 1;
    return count;
  }();
  run.host.on_wait_key = [&](const testing::ScriptedHost& seen) {
    if (reads++ == first_read_of_field_15) after_field_14 = seen.presented;
  };
  ArtistForm(run.console);
  // A row is 160 bytes, 80 cells of a character byte and an attribute byte. Column 54 of row 3 is
  // therefore at 160 * 2 + 2 * 53 = 426, with its attribute at 427.
  const auto cell = [&](int column, int row) {
    return std::make_pair(after_field_14[160 * (row - 1) + 2 * (column - 1)],
                          after_field_14[160 * (row - 1) + 2 * (column - 1) + 1]);
  };
  EXPECT_EQ(cell(54, 3), std::make_pair(uint8_t{'m'}, uint8_t{0x0B}));
  EXPECT_EQ(cell(80, 3), std::make_pair(uint8_t{'m'}, uint8_t{0x0B}));
  EXPECT_EQ(cell(1, 4), std::make_pair(uint8_t{'m'}, uint8_t{0x0B}));
  EXPECT_EQ(cell(6, 4), std::make_pair(uint8_t{'m'}, uint8_t{0x0B}));
  EXPECT_NE(cell(7, 4).first, 'm');
  EXPECT_EQ(run.files.files["LONG.ART"], expected_file("           ARTIST APP", answers));
}

// Follows the coder form through three moments: the first key read, the first animation step of
// "Kick a Key" and the first read of the file name. The flags prove that each moment came, since
// checks inside a callback that never runs cannot fail.
TEST(Form, DrawsOverTheMenuShowsTheCursorAndPromptsForTheName) {
  FormRun run;
  run.console.TextColor(7);
  run.console.ClrScr();
  // A start line below the end line hides the cursor, so the form has to set a visible shape
  // itself before the first field.
  run.console.set_cursor_type(1, 0);
  run.console.GotoXY(1, 25);
  run.console.Write("row 25 stays");
  type_answers(run.host, sample_answers(kCoderPlaces));
  run.host.type("NM\r");
  int reads = 0;
  bool checked_first = false;
  bool checked_name = false;
  // The coder answers take 2 + 8 * 3 + 18 * 4 = 98 reads, so read 98, counted from zero, is the
  // first one in the name field. The wait before it reads no key.
  const int name_read = [] {
    int count = 0;
    for (const std::string& answer : sample_answers(kCoderPlaces)) {
      count += static_cast<int>(answer.size()) + 1;
    }
    return count;
  }();
  run.host.on_wait_key = [&](const testing::ScriptedHost& seen) {
    if (reads == 0) {
      // Drawn without clearing first, cursor shown for typing.
      EXPECT_EQ(seen.presented_text(1, 25, 12), "row 25 stays");
      EXPECT_TRUE(seen.presented_shape.visible());
      EXPECT_EQ(seen.presented_shape.start_line, 12);
      EXPECT_EQ(seen.presented_shape.end_line, 13);
      checked_first = true;
    }
    if (reads == name_read) {
      const std::string prompt = "What Should We Name The FIle? (Do *NOT* put The .EXT)";
      EXPECT_EQ(seen.presented_text(1, 1, static_cast<int>(prompt.size()) + 1), prompt + " ");
      // Eight dots show the eight characters a name may have, and the cursor waits on the first of
      // them at column 2.
      EXPECT_EQ(seen.presented_text(1, 2, 12), "[........]; ");
      EXPECT_EQ(seen.presented_column, 2);
      EXPECT_EQ(seen.presented_row, 2);
      EXPECT_EQ(seen.presented_text(1, 24, 10), "          ");  // the screen was cleared
      checked_name = true;
    }
    ++reads;
  };
  bool checked_kick = false;
  // Looks at the first sleep only, when the highlight is still on the K at column 33; later steps
  // move it along.
  run.host.on_sleep = [&](const testing::ScriptedHost& seen, int delay_ms) {
    if (checked_kick) return;
    EXPECT_EQ(delay_ms, 30);
    EXPECT_EQ(seen.presented_text(1, 24, 42), std::string(32, ' ') + "Kick a Key");
    EXPECT_EQ(seen.presented_attr(1, 24), 0x0B);  // the blanks in the field colour
    EXPECT_EQ(seen.presented_attr(33, 24), 0x08);
    EXPECT_EQ(seen.presented_attr(34, 24), 0x07);
    checked_kick = true;
  };
  CoderForm(run.console);
  EXPECT_TRUE(checked_first);
  EXPECT_TRUE(checked_kick);
  EXPECT_TRUE(checked_name);
  EXPECT_EQ(run.files.created_paths, std::vector<std::string>{"NM.COD"});
}

TEST(KickKeyWait, HighlightWalksToAndFroUntilAKeyIsWaiting) {
  testing::ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(33, 24);
  // The key arrives after 600 ms, which is twenty steps of 30 ms, so the number of steps is fixed.
  host.type_at(30 * 20, "k");
  std::vector<int> highlighted;
  host.on_sleep = [&](const testing::ScriptedHost& seen, int) {
    int at = 0;
    // Finds the highlighted letter, counted from 1. The result is 0 if no letter has colour 8 and
    // -1 if more than one has, so either fault breaks the sequence below.
    for (int i = 0; i < 10; ++i) {
      if (seen.presented_attr(33 + i, 24) == 0x08) at = at == 0 ? i + 1 : -1;
    }
    highlighted.push_back(at);
  };
  KickKeyWait(console, "Kick a Key", 8, 7, 30);
  // Ten steps forward, nine back and one forward again make twenty. The end letters are not
  // repeated when the direction turns.
  EXPECT_EQ(highlighted,
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 2}));
  EXPECT_EQ(host.sleeps_ms, std::vector<int>(20, 30));
  EXPECT_EQ(console.WhereX(), 33);  // back on the first letter
  EXPECT_EQ(console.WhereY(), 24);
  EXPECT_EQ(host.keys_left(), 1u);  // the key stays unread
  EXPECT_EQ(console.TextAttr() & 0x0F, 7);
}

// The prompt inherits the colour KickKeyWait last set: 8 when the key came
// while the highlight stood on the last letter, else 7.
TEST(Form, NamePromptTakesTheColourKickKeyWaitLeft) {
  // 300 ms is ten steps of 30 ms, and the tenth step lights the last of the ten letters. With the
  // key there from the start, the colour left behind is 7.
  for (const auto& [key_at_ms, colour] : {std::pair<int64_t, uint8_t>{0, 7}, {300, 8}}) {
    FormRun run;
    type_answers(run.host, sample_answers(kArtistPlaces));
    run.host.type_at(key_at_ms, "NM\r");
    uint8_t prompt_attr = 0;
    run.host.on_wait_key = [&](const testing::ScriptedHost& seen) {
      // The W that opens the prompt marks the reads made in the name field. Without such a read
      // prompt_attr stays 0 and matches neither colour.
      if (seen.presented_char(1, 1) == 'W') prompt_attr = seen.presented_attr(1, 1);
    };
    ArtistForm(run.console);
    EXPECT_EQ(prompt_attr, colour) << "key at " << key_at_ms << " ms";
    EXPECT_EQ(run.files.created_paths, std::vector<std::string>{"NM.ART"});
  }
}

// Keys for the name field, the path they must create and the text left on row 2. The path and the
// row can differ, because the screen also shows characters that are not part of the final name.
struct NameCase {
  const char* name;
  std::vector<uint8_t> keys;  // after the answers; the first one ends "Kick a Key"
  std::string path;
  std::string row_2;  // the name row as it is left
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class FileNames : public ::testing::TestWithParam<NameCase> {};

// The screen is read after the form has returned, so this also relies on the form leaving the name
// prompt in place.
TEST_P(FileNames, FollowTheNameRules) {
  const NameCase& c = GetParam();
  FormRun run;
  type_answers(run.host, sample_answers(kCoderPlaces));
  for (const uint8_t key : c.keys) run.host.type({key});
  CoderForm(run.console);
  EXPECT_EQ(run.files.created_paths, std::vector<std::string>{c.path});
  std::string row_2;
  // The length comes from the expected text, which may contain a zero character, so the row is
  // compared by size and not up to the first zero.
  for (int column = 1; column <= static_cast<int>(c.row_2.size()); ++column) {
    row_2 += static_cast<char>(run.console.char_at(column, 2));
  }
  EXPECT_EQ(row_2, c.row_2);
  EXPECT_EQ(run.host.keys_left(), 0u);
}

// After a lone A is refused, the second try starts at the cursor: the screen shows ABC but the
// name is BC. In the zero character case the name is AB, 0, K and then the extension, and the path
// ends at the zero, so even .COD is lost.
const NameCase kNameCases[] = {
    {"TwoCharacters", {'A', 'B', kCr}, "AB.COD", "[AB......];"},
    {"OneCharacterIsRefusedAndTheFieldReadAgain",
     {'A', kCr, 'B', 'C', kCr},
     "BC.COD",
     "[ABC.....];"},
    {"EightAtMost",
     {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', kCr},
     "ABCDEFGH.COD",
     "[ABCDEFGH];"},
    {"ExtensionTypedTwiceIsKept",
     {'N', 'A', 'M', 'E', '.', 'C', 'O', 'D', kCr},
     "NAME.COD.COD",
     "[NAME.COD];"},
    {"ZeroCharacterCutsThePath", {'A', 'B', 0, kScanLeft, kCr}, "AB", "[AB\0K....];"s},
    {"EnterAndBackspaceEndingTheWaitAreIgnored",
     {kCr, kKeyBackspace, 'N', 'M', kCr},
     "NM.COD",
     "[NM......];"},
    {"BackspaceCorrects", {'N', 'X', kKeyBackspace, 'M', kCr}, "NM.COD", "[NM......];"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, FileNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Q at 5000 ms ends the wait and stays unread; the name field then takes it as its first letter
// and waits for RS at 6000 ms.
TEST(Form, AKeyEndingKickAKeyBecomesTheNamesFirstLetter) {
  FormRun run;
  type_answers(run.host, sample_answers(kCarrierPlaces));
  run.host.type_at(5000, "Q");
  run.host.type_at(6000, "RS\r");
  CarrierForm(run.console);
  EXPECT_EQ(run.files.created_paths, std::vector<std::string>{"QRS.CAR"});
}

TEST(Form, FillingTheSameFormAgainReplacesTheFile) {
  FormRun run;
  // Much longer than the new file of 331 bytes, so any old bytes left after the new end would
  // show.
  run.files.files["SAME.COD"] = std::string(5000, '?');
  std::vector<std::string> first = sample_answers(kCoderPlaces);
  std::vector<std::string> second = first;
  second[0] = "second";
  type_answers(run.host, first);
  run.host.type("SAME\r");
  // Both runs are queued before the first starts. Each form call must therefore read exactly its
  // own keys and leave the rest for the next.
  type_answers(run.host, second);
  run.host.type("SAME\r");
  CoderForm(run.console);
  EXPECT_EQ(run.files.files["SAME.COD"], expected_file("     CODER APP", first));
  CoderForm(run.console);
  EXPECT_EQ(run.files.files["SAME.COD"], expected_file("     CODER APP", second));
}

// Runs a form that must end the program and hands back the exit it threw. If the form returns
// instead, the failure is recorded and an empty exit goes back, so the caller's checks still run.
ProgramExit run_until_exit(FormRun& run, void (*form)(Console&)) {
  try {
    form(run.console);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the form returned";
  return {};
}

// A failed file statement ends the program with its error number and its
// place; the file keeps what reached the disk before.
struct InjectedErrorCase {
  const char* name;
  std::optional<int> create_error;
  // What the disk takes, given the size of the whole file.
  size_t (*free_bytes)(size_t file_size);
  int code;
  std::string message;
  // How much of the file is on the disk, given its whole size.
  size_t (*kept_bytes)(size_t file_size);
};

void PrintTo(const InjectedErrorCase& c, std::ostream* out) { *out << c.name; }

class FormErrors : public ::testing::TestWithParam<InjectedErrorCase> {};

// The same artist run meets a different failure in each case. Code and message tell which
// statement failed, and the file must hold exactly the leading bytes that fitted.
TEST_P(FormErrors, EndTheProgramAtTheFailingStatement) {
  const InjectedErrorCase& c = GetParam();
  FormRun run;
  const std::vector<std::string> answers = sample_answers(kArtistPlaces);
  const std::string whole = expected_file("           ARTIST APP", answers);
  // The last 128-byte block is a partial one, written only at the close.
  ASSERT_NE(whole.size() % kTextBufferBytes, 0u);
  run.files.create_error = c.create_error;
  run.files.free_bytes = c.free_bytes(whole.size());
  type_answers(run.host, answers);
  run.host.type("FAIL\r");
  const ProgramExit exit = run_until_exit(run, ArtistForm);
  EXPECT_EQ(exit.code, c.code);
  EXPECT_EQ(exit.message, c.message);
  // If the create failed there is no entry, and the lookup gives an empty string, which equals the
  // zero bytes expected in that case.
  EXPECT_EQ(run.files.files["FAIL.ART"], whole.substr(0, c.kept_bytes(whole.size())));
  EXPECT_FALSE(run.files.is_open());
}

// The end of the message names the statement: A0 for the create, A3 for an answer line, A4 for the
// close. With 200 bytes free the first block of 128 fits and 72 bytes of the second follow, so an
// answer line fails. With one byte too few, the last partial block fails at the close.
const InjectedErrorCase kInjectedErrorCases[] = {
    {"CreateDenied", kDosAccessDenied, [](size_t size) { return size; }, 5,
     "Runtime error 005 at 0000:00A0.", [](size_t) { return size_t{0}; }},
    {"DiskFullAtAnAnswerLine", std::nullopt, [](size_t) { return size_t{200}; }, 101,
     "Runtime error 101 at 0000:00A3.", [](size_t) { return size_t{200}; }},
    {"DiskFullAtTheClose", std::nullopt, [](size_t size) { return size - 1; }, 101,
     "Runtime error 101 at 0000:00A4.", [](size_t size) { return size - 1; }},
};

INSTANTIATE_TEST_SUITE_P(Table, FormErrors, ::testing::ValuesIn(kInjectedErrorCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The break comes while the first field is still waiting for Enter. The file is created only once
// its name has been typed, so nothing may exist yet.
TEST(FormBreak, CtrlBreakInAFieldEndsWithoutAFile) {
  FormRun run;
  run.host.type("ab");
  run.host.press_break_at(100);
  const ProgramExit exit = run_until_exit(run, CoderForm);
  EXPECT_EQ(exit.code, 255);
  EXPECT_TRUE(run.files.created_paths.empty());
}

// The forms on the host's disk.

// Runs the coder form on the host's files with the sample answers and the
// typed name: the program's exit, or nothing when the form returned.
std::optional<ProgramExit> run_coder_on_disk(const std::string& name) {
  testing::ScriptedHost host;
  // With no file system passed in, the console works on the real disk, relative to the current
  // directory.
  Console console(host);
  type_answers(host, sample_answers(kCoderPlaces));
  host.type(name);
  host.type({kCr});
  try {
    CoderForm(console);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

// Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string, which
// no expected file equals.
std::string file_contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::string& coder_file() {
  static const std::string bytes = expected_file("     CODER APP", sample_answers(kCoderPlaces));
  return bytes;
}

class FormsOnDisk : public ::testing::Test {
 protected:
  // Must be declared before inside_, which is built from its path.
  testing::ScratchDirectory directory_{"forms"};
  testing::CurrentDirectory inside_{directory_.path()};
};

TEST_F(FormsOnDisk, WritesAndReplacesTheFileInTheCurrentDirectory) {
  // The temporary stream closes at the end of this statement, so the old 3000 bytes are on disk
  // before the form replaces them.
  std::ofstream("MINE.COD") << std::string(3000, '?');
  EXPECT_EQ(run_coder_on_disk("MINE"), std::nullopt);
  EXPECT_EQ(file_contents("MINE.COD"), coder_file());
}

// Title 16 bytes, rule 82, then answer lines of 7 and 8 bytes: the fourth
// answer line fills the buffer, and /dev/full takes none of it. The drive is
// /dev, and the extended key cuts the name to "full".
TEST_F(FormsOnDisk, FullDeviceIsDiskFullAtTheLineThatFillsTheBuffer) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const testing::CurrentDirectory in_dev("/dev");
  // After the title and rule the buffer holds 98 bytes, then 105, 113 and 121; the fourth answer
  // brings it to 129, past 128, and forces the write that fails.
  const std::optional<ProgramExit> exit = run_coder_on_disk("full\0K"s);
  ASSERT_NE(exit, std::nullopt) << "the form returned";
  EXPECT_EQ(exit->code, 101);
  EXPECT_EQ(exit->message, "Runtime error 101 at 0000:00A3.");
}

// The program's DOS drive is the current directory: where each typed name
// lands, from the drive's root, or the DOS error its create gives.
struct DriveCase {
  const char* name;
  std::string typed;  // the name's keys; an extended key is 0 and its scan code
  std::string lands;  // empty: the create fails with `code`
  int code;
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }

// The drive holds a directory sub, a file f, a directory TAKEN.COD, a link
// up to a directory outside the drive and a link LNK.COD to a file outside.
class Drive : public ::testing::TestWithParam<DriveCase> {
 protected:
  void SetUp() override {
    // Creates the drive directory as well, since it is the parent of sub; everything below depends
    // on that.
    fs::create_directories(drive_ / "sub");
    fs::create_directory(drive_ / "TAKEN.COD");
    std::ofstream(drive_ / "f") << "a file";
    fs::create_directory(scratch_ / "outside");
    std::ofstream(scratch_ / "outside.txt") << "kept";
    // A relative link target is resolved from the directory that holds the link, so ../outside
    // leads from the drive to its neighbour in the scratch directory.
    fs::create_directory_symlink("../outside", drive_ / "up");
    fs::create_symlink("../outside.txt", drive_ / "LNK.COD");
    // Entered last, because the drive has to exist before it can become the current directory;
    // that is why inside_ is an optional.
    inside_.emplace(drive_);
  }
  // Every entry under the scratch directory, links not followed.
  std::set<std::string> entries() const {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
      found.insert(fs::relative(entry.path(), scratch_.path()).string());
    }
    return found;
  }

  // Declared before drive_, whose initial value is taken from it.
  testing::ScratchDirectory scratch_{"drive"};
  const fs::path drive_ = scratch_ / "drive";
  std::optional<testing::CurrentDirectory> inside_;
};

// Compares the entries of the whole scratch directory before and after the run, so a file that
// lands beside the drive is noticed as well as one inside it.
TEST_P(Drive, KeepsEveryNameInsideTheCurrentDirectory) {
  const DriveCase& c = GetParam();
  const std::set<std::string> before = entries();
  const std::optional<ProgramExit> exit = run_coder_on_disk(c.typed);
  std::set<std::string> after = entries();
  if (c.lands.empty()) {
    ASSERT_NE(exit, std::nullopt) << "the form returned";
    char message[40];
    // Three digits with leading zeros, as the program prints them: code 3 becomes "Runtime error
    // 003 at 0000:00A0."
    std::snprintf(message, sizeof message, "Runtime error %03d at 0000:00A0.", c.code);
    EXPECT_EQ(exit->code, c.code);
    EXPECT_EQ(exit->message, message);
  } else {
    // The message is evaluated only when the comparison fails, and then exit does hold a value.
    EXPECT_EQ(exit, std::nullopt) << exit->message;
    EXPECT_EQ(file_contents(drive_ / c.lands), coder_file());
    // Takes the expected file out of the list, so the comparison below must match for success and
    // failure alike. Had the file existed before, the lists would differ there.
    EXPECT_EQ(after.erase((fs::path("drive") / c.lands).string()), 1u) << "not a new file";
  }
  EXPECT_EQ(after, before) << "another file was created";
  // A write that followed the LNK.COD link would change this file without adding an entry, so its
  // contents are checked separately.
  EXPECT_EQ(file_contents(scratch_ / "outside.txt"), "kept");
}

// Either slash separates folders, and a leading one means the drive's root. Each step must exist:
// sub\..\x lands at x.COD, but no\..\x fails because there is no folder "no". Going above the root
// is an error and is not clamped. Links that lead outside fail too, as a missing path for a folder
// and as access denied for a file.
const DriveCase kDriveCases[] = {
    {"PlainName", "AB", "AB.COD", 0},
    {"LeadingSlashIsTheRoot", "/top", "top.COD", 0},
    {"LeadingBackslashIsTheRoot", "\\top", "top.COD", 0},
    {"BackslashSeparates", "sub\\in", "sub/in.COD", 0},
    {"SlashSeparates", "sub/in", "sub/in.COD", 0},
    {"RootedSubdirectory", "\\sub/in", "sub/in.COD", 0},
    {"DoubledSeparator", "sub//in", "sub/in.COD", 0},
    {"Dot", ".\\x", "x.COD", 0},
    {"DotDotBackToTheRoot", "sub\\..\\x", "x.COD", 0},
    {"NameCutByAnExtendedKey", "AB\0K"s, "AB", 0},
    {"DotDotOfAMissingFolder", "no\\..\\x", "", kDosPathNotFound},
    {"DotDotAtTheRoot", "..\\x", "", kDosPathNotFound},
    {"DotDotAfterTheRoot", "/../x", "", kDosPathNotFound},
    {"DotDotPastTheRoot", "x/../../", "", kDosPathNotFound},
    {"NameCutToDotDot", "..\0K"s, "", kDosPathNotFound},
    {"NameCutToTheRoot", "/\0K"s, "", kDosPathNotFound},
    {"NameCutToADirectory", "sub\0K"s, "", kDosAccessDenied},
    {"NameCutToTheFolderAbove", "sub/..\0K"s, "", kDosAccessDenied},
    {"MissingDirectory", "nodir/ab", "", kDosPathNotFound},
    {"FileWhereADirectoryGoes", "f/x", "", kDosPathNotFound},
    {"DirectoryWhereTheFileGoes", "TAKEN", "", kDosAccessDenied},
    {"LinkToADirectoryOutside", "up/x", "", kDosPathNotFound},
    {"LinkToAFileOutside", "LNK", "", kDosAccessDenied},
};

INSTANTIATE_TEST_SUITE_P(Table, Drive, ::testing::ValuesIn(kDriveCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace appgen

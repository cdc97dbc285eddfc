// The one form procedure and the data that makes it each of the four forms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/console/console.h"
#include "appgen/console/text_file.h"
#include "appgen/images/screens.h"

namespace appgen {

// A field: where its first character goes and its ReadField limit (one
// more than the characters it takes).
struct FormField {
  int column = 1;
  int row = 1;
  uint16_t limit = 2;
};

struct FormDefinition {
  StoredScreen screen;
  // In asking order; the file holds one answer line per field in this order.
  std::span<const FormField> fields;
  std::string_view title_line;
  std::string_view extension;
};

extern const FormDefinition kArtistFormDefinition;
extern const FormDefinition kCoderFormDefinition;
extern const FormDefinition kCarrierFormDefinition;
extern const FormDefinition kBbsSiteFormDefinition;

// Where the form procedure's file statements stand, as a runtime error
// reports them ("Runtime error 101 at 0000:00A3."): segment 0000 is the form
// procedure, the offset names the statement.
inline constexpr CodeLocation kCreateLocation{0x0000, 0x00A0};
inline constexpr CodeLocation kTitleLineLocation{0x0000, 0x00A1};
inline constexpr CodeLocation kRuleLineLocation{0x0000, 0x00A2};
inline constexpr CodeLocation kAnswerLineLocation{0x0000, 0x00A3};
inline constexpr CodeLocation kCloseLocation{0x0000, 0x00A4};

// Every answer line starts with these bytes: a corner, two horizontal bars
// and a small square in code page 437.
inline constexpr std::string_view kAnswerPrefix = "\xC0\xC4\xC4\xFE";

// Draws the form over the screen, reads every field, waits for a key, asks
// for the file name and writes the application file.
void run_form(Console& console, const FormDefinition& form);

// Writes `text` at the cursor with a highlight walking to and fro over it,
// one step per `pause_ms`, until a key is waiting (it stays unread). The
// cursor ends on the text's first character; the colour is the last one
// written.
void KickKeyWait(Console& console, std::string_view text, int highlight_colour, int base_colour,
                 int pause_ms);

}  // namespace appgen

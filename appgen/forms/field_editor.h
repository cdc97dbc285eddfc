// ReadField: the one line editor of appgen. Every answer and the file name
// are typed through it.
#pragma once

#include <cstdint>
#include <string>

#include "appgen/console/console.h"

namespace appgen {

// Largest field limit: the buffer holds 80 characters.
inline constexpr int kMaxFieldLimit = 81;

// Reads a field at the cursor and returns it in `text`: at most
// `field_limit` - 1 characters (the limit is one more than the capacity),
// never empty. Typed keys are echoed in colour 11 through the console's
// ordinary output; Backspace blanks the last cell in colour 1; Enter
// finishes a non-empty field; extended keys count as two characters (0 and
// the scan code); keys beyond the capacity are dropped silently. The cursor
// is left after the last character, the foreground colour is 11. A limit
// outside 2 to 81 throws std::invalid_argument.
void ReadField(Console& console, uint16_t field_limit, std::string& text);

}  // namespace appgen

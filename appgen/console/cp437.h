// Code page 437, the screen's character set, as Unicode: the one table
// between the cell model and what shows it or types into it (the terminal,
// the page).
#pragma once

#include <cstdint>
#include <optional>

namespace appgen {

// The glyph a cell with this character code shows.
char32_t cp437_to_unicode(uint8_t code);
// The code of a typed non-ASCII character (80h to FFh), if code page 437 has
// it.
std::optional<uint8_t> unicode_to_cp437(char32_t glyph);

}  // namespace appgen

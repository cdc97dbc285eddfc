// The screen as lines of text, for what stays on the terminal after exit.
#pragma once

#include <string>
#include <vector>

#include "appgen/console/console.h"

namespace appgen {

// UTF-8 text of the rows down to the last one that shows anything, each
// without its trailing blanks. Colours are not kept.
std::vector<std::string> screen_lines(const VideoPage& page);

// Appends the UTF-8 bytes of one character.
void append_utf8(std::string& text, char32_t glyph);

}  // namespace appgen

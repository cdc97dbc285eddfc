// Turns a screen source into a crunched screen, and a set of them into the
// C++ source of appgen's stored images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appgen/tools/screen_cruncher/screen_source.h"

namespace appgen::screens {

// The crunched bytes that draw the source's canvas: each covered row written
// from column 1 to its last painted cell (at least to the width), cells no
// layer painted as spaces on black, repeats as runs (25 n for spaces, 26 n k
// for other characters), colour codes only where the attribute changes
// (before every character when the source asks for it). Colour codes come
// before the new lines that lead to the cell they colour. Throws SourceError
// when the source cannot be crunched as it asks.
std::vector<uint8_t> crunch(const ScreenSource& source);

struct CrunchedScreen {
  std::string name;  // the source's image name, e.g. "artist_form"
  std::vector<uint8_t> bytes;
};

// appgen/images/stored_screens.cpp for these images: one byte array each and
// stored_screen_image, which maps StoredScreen::k<Name> to the array.
std::string stored_screens_source(const std::vector<CrunchedScreen>& screens);

}  // namespace appgen::screens

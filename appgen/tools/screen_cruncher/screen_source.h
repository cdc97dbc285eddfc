// The readable source of a stored screen image: settings that shape the
// crunched bytes, then layers (frames, texts, shaded labels, block art)
// painted in order onto an 80 x 25 canvas, later layers over earlier ones.
//
// Format, one statement a line; '#' starts a comment line; colours are the
// text-mode colour numbers, "F" or "F/B" (foreground, background):
//
//   image NAME                 the image's name (title, menu, artist_form, ...):
//                              a-z, then a-z, 0-9 and '_'
//   rows FIRST LAST            the rows the image covers
//   width COLUMNS              every covered row is written at least this far
//   prefix BYTE...             bytes that open the image as they stand
//   newlines COUNT             new-line codes in all; the rest close the image
//   colour-every-character     a foreground code before every character
//   include FILE               the statements of FILE (beside this source)
//
//   box C1 R1 C2 R2 CORNER NEAR FAR      single-line frame; edge cells next
//                                        to a corner take NEAR, the rest FAR
//   hline R C1 C2 CORNER NEAR FAR        a divider joining a frame's sides
//   vline C R1 R2 CORNER NEAR FAR        a divider joining its top and bottom
//   text C R COLOUR "string"             a string in one colour
//   shade C R FIRST SECOND REST MARK "string"
//                                        words shaded letter by letter: first
//                                        letter, second, the rest; MARK for
//                                        everything that is not a letter or
//                                        digit
//   art C R COLOUR [shadow DX DY GLYPH COLOUR]
//   |picture line                        block art, one line a row, until
//   paint                                'end'; a space is transparent. The
//   |colour line                         optional paint lines give a hex
//   end                                  foreground per cell ('.' or space:
//                                        the layer's colour). The shadow is
//                                        the picture's outline in GLYPH,
//                                        shifted, beneath the picture.
//
// Strings and pictures are UTF-8 and are stored as code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/console/console.h"

namespace appgen::screens {

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CanvasCell {
  uint8_t character = ' ';
  uint8_t attribute = 0;
};

// What the layers painted; cells no layer painted are empty.
using Canvas = std::array<std::optional<CanvasCell>, kScreenCells>;

struct ScreenSource {
  std::string name;
  int first_row = 1;
  int last_row = kScreenRows;
  int width = 0;
  std::vector<uint8_t> prefix;
  std::optional<int> new_lines;
  bool colour_every_character = false;
  Canvas canvas{};

  const std::optional<CanvasCell>& at(int column, int row) const {
    return canvas[(row - 1) * kScreenColumns + (column - 1)];
  }
};

// Gives the text of an included file by its name.
using IncludeLoader = std::function<std::string(const std::string& name)>;

// Parses a source; `origin` names it in error messages ("menu.txt:12: ...").
ScreenSource parse_screen_source(std::string_view text, std::string_view origin,
                                 const IncludeLoader& load_include);

}  // namespace appgen::screens

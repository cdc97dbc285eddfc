// Writes the intro's desktop icon (packaging/quorvane-intro.png) from the
// large letters' masks (tools/large_font/letters.txt):
//   make_intro_icon MASKS OUTPUT.png
// The letter Q as the title shades it, in the title's colours, each pixel a
// 2 x 2 block: 48 x 48 on black, the size a desktop's menu asks for first.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "intro/parts/common/large_font_palette.h"
#include "tools/large_font/large_font_design.h"
#include "tools/preview_png/preview_png.h"
#include "tools/tool_files/tool_files.h"

namespace {

constexpr int kScale = 2;
constexpr char kLetter = 'Q';

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_intro_icon MASKS OUTPUT.png\n");
    return 2;
  }
  try {
    const std::optional<std::string> masks = tool_files::read_text("make_intro_icon", argv[1]);
    if (!masks) return 1;
    const large_font_tool::Glyph glyph = large_font_tool::shade(
        large_font_tool::read_masks(*masks)[static_cast<std::size_t>(kLetter - 'A')]);
    const intro::Palette dac = intro::large_font_palette();
    preview::RgbImage image(intro::kGlyphSize * kScale, intro::kGlyphSize * kScale);
    for (int y = 0; y < intro::kGlyphSize; ++y) {
      for (int x = 0; x < intro::kGlyphSize; ++x) {
        image.set_indexed(x, y, kScale,
                          glyph[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], dac);
      }
    }
    if (!preview::write_png(argv[2], image)) {
      std::fprintf(stderr, "make_intro_icon: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_intro_icon: %s\n", error.what());
    return 1;
  }
}

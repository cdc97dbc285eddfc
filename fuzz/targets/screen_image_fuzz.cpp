// appgen's screen-image decoder on arbitrary crunched screens, the input's
// length being the image's length: every run, new line and colour code, and
// images that run far below the page or end inside a run's operands. What
// lands outside the page is dropped; nothing is read past the image.
#include <algorithm>
#include <cstdint>

#include "appgen/console/console.h"
#include "appgen/images/screens.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  appgen::VideoPage page{};
  page.fill(0x5A);
  appgen::DrawScreenImage(page, data, size);
  // Colour codes, new lines, the blink toggle and the codes without effect
  // write no cell: an image of nothing else leaves the page as it was.
  const auto draws = [](uint8_t code) { return code >= 32 || code == 25 || code == 26; };
  if (std::none_of(data, data + size, draws)) {
    for (const uint8_t byte : page) fuzz::check(byte == 0x5A, "an image without cells wrote one");
  }
  return 0;
}

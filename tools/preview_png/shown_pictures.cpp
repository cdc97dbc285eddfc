/*
 * Captures the emulated screen as colour indices together with the DAC of that moment, so the
 * contact sheet can still colour each picture after the palette has changed.
 */
#include "tools/preview_png/shown_pictures.h"

#include <algorithm>

namespace preview {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kColumns = 4;
constexpr int kGap = 4;

}  // namespace

ShownPicture shown_picture(const pc::Vga& vga) {
  ShownPicture picture{std::vector<uint8_t>(kWidth * kHeight), vga.dac()};
  vga.scanout(picture.pixels.data());
  return picture;
}

void RetraceRecorder::retrace(const pc::Vga& vga, pc::Picos) {
  const long index = seen++;
  // Skipped retraces still advance `seen`: with first 10, every 5 and count 2, retraces 10 and 15
  // are kept.
  if (index < first || (index - first) % every != 0 || static_cast<long>(pictures.size()) >= count)
    return;
  pictures.push_back(shown_picture(vga));
}

RgbImage contact_sheet(const std::vector<ShownPicture>& pictures, int scale) {
  const int count = static_cast<int>(pictures.size());
  const int columns = std::min(kColumns, count);
  // Rounds up, so 5 pictures take 2 rows; an empty list would otherwise divide by zero.
  const int rows = columns == 0 ? 0 : (count + columns - 1) / columns;
  const int width = kWidth * scale + kGap, height = kHeight * scale + kGap;
  RgbImage image(columns * width, rows * height);
  for (int i = 0; i < count; ++i) {
    const ShownPicture& picture = pictures[static_cast<std::size_t>(i)];
    const int left = i % columns * width;
    const int top = i / columns * height;
    for (int y = 0; y < kHeight * scale; ++y) {
      for (int x = 0; x < kWidth * scale; ++x) {
        // Integer division repeats source pixels: at scale 2, x 6 and 7 both read column 3.
        const uint8_t index =
            picture.pixels[static_cast<std::size_t>(y / scale * kWidth + x / scale)];
        image.set(left + x, top + y, eight_bit(picture.dac[index]));
      }
    }
  }
  return image;
}

}  // namespace preview

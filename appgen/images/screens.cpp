#include "appgen/images/screens.h"

#include "appgen/images/stored_screens.h"

namespace appgen {
namespace {

constexpr uint8_t kFirstCharacter = 32;
constexpr uint8_t kLastForeground = 15;
constexpr uint8_t kFirstBackground = 16;
constexpr uint8_t kLastBackground = 23;
constexpr uint8_t kNewLine = 24;
constexpr uint8_t kSpaceRun = 25;
constexpr uint8_t kCharacterRun = 26;
constexpr uint8_t kBlinkToggle = 27;

// Where the decoder writes: a cell index that only grows (rows continue into
// the next row's cells, new lines add a row), of which only the cells of the
// page are stored. An image may move far below the page; what would land
// there is dropped.
class PageWriter {
 public:
  explicit PageWriter(VideoPage& video) : video_(video) {}

  void put(uint8_t character, uint8_t attribute, size_t count) {
    for (size_t i = 0; i < count; ++i, ++position_) {
      if (position_ >= static_cast<size_t>(kScreenCells)) continue;
      video_[2 * position_] = character;
      video_[2 * position_ + 1] = attribute;
    }
  }
  void new_line() {
    line_start_ += kScreenColumns;
    position_ = line_start_;
  }

 private:
  VideoPage& video_;
  size_t line_start_ = 0;
  size_t position_ = 0;
};

}  // namespace

void DrawScreenImage(VideoPage& video, const uint8_t* image, size_t length) {
  PageWriter writer(video);
  uint8_t attribute = 0;
  size_t next = 0;
  while (next < length) {
    const uint8_t code = image[next++];
    if (code >= kFirstCharacter) {
      writer.put(code, attribute, 1);
    } else if (code <= kLastForeground) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
    } else if (code <= kLastBackground) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - kFirstBackground) << 4));
    } else if (code == kNewLine) {
      writer.new_line();
    } else if (code == kSpaceRun) {
      // A run whose operand lies past the length ends the image.
      if (length - next < 1) return;
      writer.put(' ', attribute, size_t{image[next]} + 1);
      next += 1;
    } else if (code == kCharacterRun) {
      if (length - next < 2) return;
      writer.put(image[next + 1], attribute, size_t{image[next]} + 1);
      next += 2;
    } else if (code == kBlinkToggle) {
      attribute ^= 0x80;
    }
    // 28 to 31 have no effect.
  }
}

void draw_stored_screen(Console& console, StoredScreen screen) {
  const std::span<const uint8_t> image = stored_screen_image(screen);
  DrawScreenImage(console.video(), image.data(), image.size());
  console.refresh();
}

void HideCursor(Console& console) { console.set_cursor_type(1, 0); }

void ShowCursor(Console& console) { console.set_cursor_type(12, 13); }

}  // namespace appgen

/*
 * Runs the title from start to end inside one blocking call, paced by waits on the vertical
 * retrace. After the mode and palette are set, the flash leads into a loop that reveals a screen,
 * holds it and moves on by one screen of text. The starfield advances between waits in each of
 * these stages, sharing video memory with the letters. Pixel values alone tell the two apart: 1 to
 * 31 belongs to letters, 32 to 127 to stars, so neither keeps a separate map.
 */
#include "intro/parts/title/title_part.h"

#include "intro/parts/common/palette.h"
#include "intro/parts/title/title_palette.h"
#include "intro/parts/title/title_reveal.h"
#include "intro/show/retrace_wait.h"

namespace intro::title {

namespace {

constexpr int kFlashUpLevels = 32;  // 0, 2, ..., 62
constexpr int kFramesPerRevealStep = 3;
// Each screen's pause is p + 1 retraces with p := 300 - p, p starting at 0:
// 301 after a text, 1 after the blank that follows it.
constexpr int kPauseSum = 300;
constexpr int kCellLeft = 4;
// Pixel values of the letters (the font's 2 to 14 and the rest of the ramp
// entries) and of the stars' greys.
constexpr uint8_t kLastLetterValue = 31;
constexpr uint8_t kFirstStarValue = 32;
constexpr uint8_t kLastStarValue = 127;
constexpr int16_t kStepDepth = 5;
constexpr int16_t kWrapDepth = -20;
constexpr int16_t kFarDepth = 700;
constexpr uint8_t kNearestStarColour = 37;

}  // namespace

Title::Title(const PartContext& context, std::span<const uint8_t> text, const TitleStars& stars)
    : context_(context), screen_(context.machine), font_(large_font()), text_(text) {
  for (std::size_t i = 0; i < stars_.size(); ++i) stars_[i].star = stars[i];
}

void Title::run() {
  start_up();
  flash();
  pc::Machine& machine = context_.machine;
  screen_base_ = 0;
  int pause = 0;
  for (;;) {
    phase_ = Phase::kReveal;
    reveal();
    phase_ = Phase::kPause;
    pause = kPauseSum - pause;
    for (int frame = 0; frame <= pause; ++frame) {
      start_wait(machine);
      star_step();
    }
    screen_base_ = static_cast<uint16_t>(screen_base_ + kTitleScreenCells);
    // Tested only after a screen was shown, so the first one is revealed even for an empty text.
    if (text_at(screen_base_) == 0) break;
  }
  phase_ = Phase::kDone;
}

void Title::start_up() {
  context_.machine.bios().set_video_mode(0x13);
  load_palette(context_.machine, kTitlePalette);
}

void Title::flash() {
  phase_ = Phase::kFlash;
  pc::Machine& machine = context_.machine;
  for (int i = 0; i < kFlashUpLevels; ++i) {
    set_flash_colour(static_cast<uint8_t>(2 * i));
    end_wait(machine);
  }
  star_step();
  for (int level = 63; level >= 1; --level) {
    star_step();
    set_flash_colour(static_cast<uint8_t>(level));
    end_wait(machine);
  }
  // No wait follows, so black is in place before the first reveal draws.
  set_flash_colour(0);
}

void Title::set_flash_colour(uint8_t level) {
  const std::array<uint8_t, 3> grey = {level, level, level};
  load_palette(context_.machine, grey, 0);
}

void Title::reveal() {
  pc::Machine& machine = context_.machine;
  for (int step = 0; step < kRevealSteps; ++step) {
    for_each_cell_draw(step, [this](int cell, int stage) {
      draw_cell(cell, stage, text_at(screen_base_ + static_cast<std::size_t>(cell)));
    });
    for (int frame = 0; frame < kFramesPerRevealStep; ++frame) {
      // After a pause the first wait ends the retrace whose start ended that pause, so the two
      // share one retrace.
      end_wait(machine);
      star_step();
    }
  }
}

uint8_t Title::text_at(std::size_t index) const { return index < text_.size() ? text_[index] : 0; }

void Title::draw_cell(int cell, int stage, uint8_t character) {
  const bool has_glyph = character >= 'A' && character <= kTitleBlank;
  const std::size_t glyph = font_.glyph_offsets[has_glyph ? character - 'A' : kTitleBlank - 'A'];
  const int left = kGlyphSize * (cell % kTitleColumns) + kCellLeft;
  const int top = kGlyphSize * (cell / kTitleColumns);
  const StageMask& mask = kStageMasks[static_cast<std::size_t>(stage)];
  for (int py = 0; py < kGlyphSize; ++py) {
    const MaskRow row = mask[static_cast<std::size_t>(py)];
    if (row.first == row.end) continue;
    const std::size_t row_start = glyph + static_cast<std::size_t>(kFontSheetWidth * py);
    // The glyph's background zeros are copied too, which wipes older letters and stars under the
    // mask; the blank screen dissolves text this way.
    screen_.write_row(left + row.first, top + py,
                      font_.sheet.subspan(row_start + static_cast<std::size_t>(row.first),
                                          static_cast<std::size_t>(row.end - row.first)));
  }
}

void Title::star_step() {
  for (auto it = stars_.rbegin(); it != stars_.rend(); ++it) {
    Star& star = *it;
    if (star.placed) {
      // A cell drawn since the last step may have replaced the star, so only a star's value is
      // erased.
      const uint8_t under = screen_.pixel(star.x, star.y);
      if (under >= kFirstStarValue && under <= kLastStarValue) screen_.set_pixel(star.x, star.y, 0);
    }
    int16_t& z = star.star.z;
    z = static_cast<int16_t>(z - kStepDepth);
    // Wrapping here keeps z above -20, so the divisor q is at least 61 and never zero.
    if (z <= kWrapDepth) z = kFarDepth;
    const auto q = static_cast<int16_t>(z + 80);
    // The division truncates toward zero: x -7 at z 0 gives -448 / 80 = -5, column 155. The
    // product must fit 16 bits, so x from -512 to 511 keeps its value.
    const auto sx = static_cast<int16_t>(static_cast<int16_t>(64 * star.star.x) / q + 160);
    const auto sy = static_cast<int16_t>(static_cast<int16_t>(64 * star.star.y) / q + 100);
    star.placed = false;
    if (sx < 0 || sx >= kMode13Width || sy < 0 || sy >= kMode13Height) continue;
    const uint8_t under = screen_.pixel(sx, sy);
    // The star stays unplaced, so the next step has nothing to erase here.
    if (under >= 1 && under <= kLastLetterValue) continue;
    // z 0 gives 37 - 20 / 128 = 37, z 700 gives 37 - 720 / 128 = 32.
    screen_.set_pixel(sx, sy, static_cast<uint8_t>(kNearestStarColour - (z + 20) / 128));
    star.placed = true;
    star.x = sx;
    star.y = sy;
  }
}

}  // namespace intro::title

/*
 * Each frame feeds one glyph row of the text into a ring, then redraws 150 screen rows from it,
 * each from a half ring line shrunk to the width between two wave edges. A frame stores outside
 * the half lines it draws, so a glyph row first shows, at the bottom, in the next frame. The tick
 * routine only sets a flag, which the loop waits for and clears. start_up() has to come before the
 * first frame().
 */
#include "intro/parts/credits/credits_part.h"

#include <algorithm>
#include <stdexcept>

#include "intro/parts/common/large_font_palette.h"
#include "intro/parts/common/palette.h"
#include "intro/show/retrace_wait.h"

namespace intro::credits {

namespace {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint8_t kEscMake = 0x01;
// Each screen row down also steps one entry back, so apart from the wrap the left edge's wave
// rises two rows a frame, level with the text, and the right edge's wave rises four.
constexpr int kLeftPhaseStep = 2;
constexpr int kRightPhaseStep = 4;
constexpr int16_t kLastWaveEntry = 359;
constexpr int kWidthBase = 190;
constexpr int kColumnOffset = 40;

constexpr Palette kPalette = large_font_palette();

// A ring offset moved on by `step`, back to 0 once it reaches the ring's end.
uint16_t advance(uint16_t position, uint16_t step) {
  // The overshoot is dropped, not carried over: the first store position, 40,770, moves to 41,310
  // and so to 0, and later stores start on whole ring lines.
  const auto moved = static_cast<uint16_t>(position + step);
  return moved >= kRingBytes ? 0 : moved;
}

// A wave table entry number moved back by `step`, to 359 instead of 0 or
// below (entry 0 is never used).
int16_t step_back(int16_t entry, int step) {
  // The overshoot is dropped here as well: 1 less 4 is -3, which gives 359.
  const auto moved = static_cast<int16_t>(entry - step);
  return moved <= 0 ? kLastWaveEntry : moved;
}

}  // namespace

static_assert(kNarrowestRow == kWidthBase + kWaveLowest - kWaveHighest &&
              kWidestRow == kWidthBase + kWaveHighest - kWaveLowest);

// A Bresenham walk over the source bytes: each byte passed adds 2n to the error, and each one
// copied also takes off 540. For n = 131 the error starts at -8, so byte 0 is skipped (254), byte
// 1 copied (-24), byte 2 skipped (238) and byte 3 copied. The error stays below 2n, which keeps
// the last source byte under 270.
std::vector<uint16_t> shrink_walk(int n) {
  if (n < kNarrowestRow || n > kWidestRow) throw std::invalid_argument("credits: row width");
  const int source_step = 2 * n;
  const int output_step = 2 * n - 2 * kHalfLineBytes;
  int error = 2 * n - kHalfLineBytes;
  uint16_t from = 0;
  std::vector<uint16_t> sources;
  const auto skip = [&] {
    do {
      ++from;
      error += source_step;
    } while (error < 0);
  };
  // An error of exactly 0 skips here but copies inside the loop: at n = 135 the walk starts with
  // byte 1.
  if (error <= 0) skip();
  for (int count = n; --count != 0;) {
    sources.push_back(from++);
    error += output_step;
    if (error < 0) skip();
  }
  return sources;
}

Credits::Credits(const PartContext& context, const LargeFont& font, std::span<const uint8_t> text,
                 const WaveTable& wave)
    : context_(context), font_(font), text_(text), wave_(wave), screen_(context.machine) {
  // The size limit is there because text_position_ has 16 bits.
  if (!is_credits_text(text) || text.size() > UINT16_MAX) {
    throw std::invalid_argument("credits: not a credits text");
  }
  for (const uint16_t offset : font.glyph_offsets) {
    if (!glyph_inside_sheet(offset, font.sheet.size())) {
      throw std::invalid_argument("credits: a glyph lies outside the font sheet");
    }
  }
  // This range keeps n within 131 to 249, so draw_rows finds a walk for each row at index n - 131.
  if (std::any_of(wave.begin(), wave.end(),
                  [](int16_t entry) { return entry < kWaveLowest || entry > kWaveHighest; })) {
    throw std::invalid_argument("credits: wave table entry out of range");
  }
  for (int n = kNarrowestRow; n <= kWidestRow; ++n) shrink_walks_.push_back(shrink_walk(n));
}

void Credits::run() {
  start_up();
  while (frame()) {
  }
}

void Credits::start_up() {
  pc::Machine& machine = context_.machine;
  machine.bios().set_video_mode(0x13);
  // Never removed: the routine stays enabled until the player stops.
  context_.hooks.install(pc::member_routine<&Credits::tick>(this));
  ring_.fill(0);
  // Has to agree with the cleared ring: a flag wrongly left true would hide letters, one wrongly
  // false would only cost time.
  blank_halves_.fill(true);
  // Comes after the mode set, which loads the BIOS's default colours.
  load_palette(machine, kPalette);
}

bool Credits::frame() {
  pc::Machine& machine = context_.machine;
  store_glyph_row();
  const uint16_t source = view_position_;
  store_position_ = advance(store_position_, kRingLineBytes);
  view_position_ = advance(view_position_, kRingLineBytes);
  draw_rows(source);
  end_wait(machine);
  left_phase_ = step_back(left_phase_, kLeftPhaseStep);
  right_phase_ = step_back(right_phase_, kRightPhaseStep);
  while (tick_flag_ == 0) machine.idle();
  // Ticks that came during the drawing merge into one, so a slow frame delays the scroll and skips
  // no glyph row.
  tick_flag_ = 0;
  ++frames_;
  if (machine.in8(kKeyboardData) == kEscMake) return false;
  return end_flag_ == 0;
}

void Credits::store_glyph_row() {
  bool blank = true;
  for (int k = 0; k < kCreditsLineLength; ++k) {
    const uint8_t c = text_[text_position_ + k];
    const auto glyph_row =
        font_.sheet.subspan(font_.glyph_offsets[c - 'A'] + glyph_row_offset_, kGlyphSize);
    std::copy(glyph_row.begin(), glyph_row.end(),
              ring_.begin() + store_position_ + kFirstCopyAt + kGlyphSize * k);
    std::copy(glyph_row.begin(), glyph_row.end(),
              ring_.begin() + store_position_ + kSecondCopyAt + kGlyphSize * k);
    blank = blank && std::all_of(glyph_row.begin(), glyph_row.end(),
                                 [](uint8_t pixel) { return pixel == 0; });
  }
  // Only the glyph bytes are ever written: both halves hold this glyph row.
  const std::size_t half = store_position_ / kHalfLineBytes;
  blank_halves_[half] = blank;
  blank_halves_[half + 1] = blank;
  glyph_row_offset_ = static_cast<uint16_t>(glyph_row_offset_ + kFontSheetWidth);
  if (glyph_row_offset_ == kFontBandBytes) {
    glyph_row_offset_ = 0;
    text_position_ = static_cast<uint16_t>(text_position_ + kCreditsLineLength);
    // The position now rests on the closing 0, which has no glyph, so no frame may run after this
    // one.
    if (text_[text_position_] == 0) end_flag_ = 1;
  }
}

void Credits::draw_rows(uint16_t source) {
  int16_t l = left_phase_;
  int16_t r = right_phase_;
  for (int y = kFirstScreenRow; y <= kLastScreenRow; ++y) {
    // With both entries at 100, n is 190 and the row's 189 pixels run from x 60 to 248. In the
    // right end wave_[l] cancels out, so each edge follows its own wave.
    const int n = wave_[r] + kWidthBase - wave_[l];
    const std::vector<uint16_t>& walk = shrink_walks_[static_cast<std::size_t>(n - kNarrowestRow)];
    // Through locals: as far as the compiler knows, a byte store could change
    // the walk's pointer and size.
    const uint8_t* line = ring_.data() + source;
    const uint16_t* sources = walk.data();
    const std::size_t count = walk.size();
    uint8_t* pixels = row_pixels_.data();
    // A blank row is still written to the screen, since its black replaces what the frame before
    // left there.
    if (blank_halves_[source / kHalfLineBytes]) {
      // Nearly half the rows: the gaps within and between the letters.
      std::fill_n(pixels, count, 0);
    } else {
#pragma GCC unroll 4
      for (std::size_t i = 0; i < count; ++i) pixels[i] = line[sources[i]];
    }
    screen_.write_row(wave_[l] - kColumnOffset, y,
                      std::span<const uint8_t>(row_pixels_).first(walk.size()));
    source = advance(source, kHalfLineBytes);
    l = step_back(l, 1);
    r = step_back(r, 1);
  }
}

}  // namespace intro::credits

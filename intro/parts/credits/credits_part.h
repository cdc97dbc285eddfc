// The credits scroller, the last part of the show: the credits text rises
// two screen rows a frame through rows 25 to 174 in the large letters at
// twice their height, eleven to a line, each screen row squeezed between two
// edges that sway on their own sine waves. One frame per player tick, until
// the text has been fed in or Esc is seen on the keyboard port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "intro/data/credits_data.h"
#include "intro/data/large_font.h"
#include "intro/parts/common/mode13_screen.h"
#include "intro/parts/credits/credits.h"
#include "intro/show/part.h"

namespace intro::credits {

// The line ring: 76 ring lines of 540 bytes, each one glyph row of a text
// line twice over (bytes 4 to 267 and 274 to 537, the rest 0), so that read
// as 270-byte halves each ring line fills two screen rows. The buffer runs
// one ring line past the ring, where the first row stored lands.
inline constexpr uint16_t kRingLineBytes = 540;
inline constexpr uint16_t kRingLines = 76;
inline constexpr uint16_t kHalfLineBytes = kRingLineBytes / 2;                    // 270
inline constexpr uint16_t kRingBytes = kRingLines * kRingLineBytes;               // 41,040
inline constexpr std::size_t kLineRingBufferBytes = kRingBytes + kRingLineBytes;  // 41,580
inline constexpr uint16_t kFirstCopyAt = 4;
inline constexpr uint16_t kSecondCopyAt = kHalfLineBytes + kFirstCopyAt;      // 274
inline constexpr uint16_t kFirstStorePosition = kRingBytes - kHalfLineBytes;  // 40,770

inline constexpr int kFirstScreenRow = 25;
inline constexpr int kLastScreenRow = 174;

// A row's width n lies between these, by the wave table's range.
inline constexpr int kNarrowestRow = 131;
inline constexpr int kWidestRow = 249;

// The source byte of each of the n - 1 pixels that a 270-byte line shrinks
// to (n from kNarrowestRow to kWidestRow): an integer error walk that skips
// source bytes and copies the others, margins included.
std::vector<uint16_t> shrink_walk(int n);

class Credits final : public Part, public Frames {
 public:
  // `text`: lines of 11 characters 'A' to '[' and their 0 byte; `wave`:
  // entries 70 to 129. Throws std::invalid_argument for a text, a font or a
  // wave table that does not have that form.
  Credits(const PartContext& context, const LargeFont& font, std::span<const uint8_t> text,
          const WaveTable& wave);

  void run() override;

  // The entry's two halves: the start-up, and one frame of the loop, which
  // says whether another follows.
  void start_up();
  bool frame() override;

  // The tick routine the players call through the tick hook.
  void tick() { tick_flag_ = 1; }

  // Frames drawn: each took in the ticks that set the flag since the last.
  uint32_t ticks_seen() const override { return frames_; }

  std::span<const uint8_t, kLineRingBufferBytes> ring() const { return ring_; }
  uint16_t store_position() const { return store_position_; }
  uint16_t view_position() const { return view_position_; }
  int16_t left_phase() const { return left_phase_; }
  int16_t right_phase() const { return right_phase_; }
  uint16_t tick_flag() const { return tick_flag_; }
  uint16_t end_flag() const { return end_flag_; }

 private:
  void store_glyph_row();
  void draw_rows(uint16_t source);

  PartContext context_;
  LargeFont font_;
  std::span<const uint8_t> text_;
  const WaveTable& wave_;
  Mode13Screen screen_;

  std::array<uint8_t, kLineRingBufferBytes> ring_{};
  // Whether each 270-byte half of the buffer holds only 0 bytes, so that a
  // row drawn from it needs no walk.
  std::array<bool, kLineRingBufferBytes / kHalfLineBytes> blank_halves_{};
  std::array<uint8_t, kHalfLineBytes> row_pixels_{};
  // shrink_walk(n) for every row width, made once: a row is then one lookup
  // a pixel.
  std::vector<std::vector<uint16_t>> shrink_walks_;
  uint16_t store_position_ = kFirstStorePosition;
  uint16_t view_position_ = 0;
  uint16_t text_position_ = 0;
  uint16_t glyph_row_offset_ = 0;
  int16_t left_phase_ = 181;
  int16_t right_phase_ = 1;
  uint16_t tick_flag_ = 0;
  uint16_t end_flag_ = 0;
  uint32_t frames_ = 0;
};

}  // namespace intro::credits

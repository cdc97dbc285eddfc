// The title reveal, the third part of the show: a white flash fading back
// to black as the stars start to fly, then the text screens, each opened cell
// by cell along the spiral through the seven-stage iris over the starfield,
// held, and dissolved by the blank screen after it. Paced by retraces only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "intro/data/large_font.h"
#include "intro/data/title_data.h"
#include "intro/parts/common/mode13_screen.h"
#include "intro/show/part.h"

namespace intro::title {

class Title final : public Part {
 public:
  // `text`: screens of 104 characters, ended by a 0 byte where the next
  // screen would start (a text that ends without it ends there too); a
  // character outside 'A' to '[' is drawn blank.
  // The text is read in place and must outlive the part.
  explicit Title(const PartContext& context, std::span<const uint8_t> text = title_text(),
                 const TitleStars& stars = title_stars());
  void run() override;
  uint32_t ticks_seen() const override { return 0; }

  enum class Phase : uint8_t { kStartUp, kFlash, kReveal, kPause, kDone };
  Phase phase() const { return phase_; }
  // The first character of the screen being revealed or held.
  uint16_t screen_base() const { return screen_base_; }

  struct Star {
    TitleStar star;  // z changes as the star flies
    bool placed = false;
    int16_t x = 0;  // where it was last drawn, when placed
    int16_t y = 0;
  };
  std::span<const Star> stars() const { return stars_; }

  // One step of the starfield: each star, last to first, erased, moved
  // nearer and drawn again where no letter is.
  void star_step();
  // Cell `cell` (0 to 103) at `stage` (0 to 6) with `character`.
  void draw_cell(int cell, int stage, uint8_t character);

 private:
  void start_up();
  void flash();
  void reveal();
  void set_flash_colour(uint8_t level);
  uint8_t text_at(std::size_t index) const;

  PartContext context_;
  Mode13Screen screen_;
  const LargeFont& font_;
  std::span<const uint8_t> text_;
  std::array<Star, kTitleStarCount> stars_{};
  Phase phase_ = Phase::kStartUp;
  uint16_t screen_base_ = 0;
};

}  // namespace intro::title

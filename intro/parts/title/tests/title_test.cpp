// The title part on the machine: the flash, the screens and their pauses,
// the starfield, the whole part's length and the state it ends in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro/parts/title/title_palette.h"
#include "intro/parts/title/title_part.h"
#include "intro/parts/title/title_reveal.h"
#include "intro/show/testing/part_harness.h"

namespace intro::title {
namespace {

using Frame = std::vector<uint8_t>;

// Watches every retrace: the part's phase and screen, colour 0 and whether
// any other colour moved.
struct Watcher : pc::Vga::Monitor {
  Title* title = nullptr;
  std::vector<Title::Phase> phases;
  std::vector<uint16_t> bases;
  std::vector<uint8_t> colour0;
  bool other_colours_changed = false;
  long retraces = 0;

  void retrace(const pc::Vga& vga, pc::Picos) override {
    ++retraces;
    phases.push_back(title->phase());
    bases.push_back(title->screen_base());
    const auto& dac = vga.dac();
    colour0.push_back(dac[0][0]);
    EXPECT_EQ(dac[0][1], dac[0][0]);
    EXPECT_EQ(dac[0][2], dac[0][0]);
    if (title->phase() != Title::Phase::kStartUp) {
      for (int entry = 1; entry < 256; ++entry) {
        for (int c = 0; c < 3; ++c) {
          if (dac[static_cast<std::size_t>(entry)][static_cast<std::size_t>(c)] !=
              kTitlePalette[static_cast<std::size_t>(3 * entry + c)]) {
            other_colours_changed = true;
          }
        }
      }
    }
  }
};

// Text screens: `screens` of blanks, with `letter` in every cell of screen 0.
std::vector<uint8_t> text_of(int screens, uint8_t letter) {
  std::vector<uint8_t> text(static_cast<std::size_t>(screens * kTitleScreenCells), '[');
  for (int i = 0; i < kTitleScreenCells; ++i) text[static_cast<std::size_t>(i)] = letter;
  text.push_back(0);
  return text;
}

struct TitleTest : ::testing::Test, intro::testing::PartHarness {
  Watcher watcher;

  void watch(Title& title) {
    watcher.title = &title;
    machine.vga().set_monitor(&watcher);
  }
  uint8_t pixel(int x, int y) { return machine.vga().read8(static_cast<uint16_t>(320 * y + x)); }
  // Retraces of each pause, in order.
  std::vector<long> pauses() const {
    std::vector<long> lengths;
    for (std::size_t i = 0; i < watcher.phases.size(); ++i) {
      if (watcher.phases[i] != Title::Phase::kPause) continue;
      if (i == 0 || watcher.phases[i - 1] != Title::Phase::kPause) lengths.push_back(0);
      ++lengths.back();
    }
    return lengths;
  }
};

TEST_F(TitleTest, TheStoredTextRunsAboutThreeThousandRetracesAndEndsBlank) {
  start_ticks();
  Title title(context());
  watch(title);
  title.run();
  // Flash 95, six reveals of 111 steps of 3, pauses 301, 1, 301, 1, 301, 1.
  // Less five: the first end wait of each reveal after a pause ends the
  // retrace whose start ended the pause.
  EXPECT_EQ(watcher.retraces, 95 + 6 * 333 + 3 * 301 + 3 - 5);
  EXPECT_EQ(pauses(), (std::vector<long>{301, 1, 301, 1, 301, 1}));
  EXPECT_EQ(title.phase(), Title::Phase::kDone);
  EXPECT_EQ(title.ticks_seen(), 0u);
  EXPECT_EQ(machine.vga().mode(), 0x13);
  // The last screen is blank: nothing but black and the stars' greys, and
  // each placed star where the screen shows its grey.
  int stars = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t value = pixel(x, y);
      ASSERT_TRUE(value == 0 || (value >= 32 && value <= 37)) << x << "," << y;
      stars += value != 0;
    }
  }
  int placed = 0;
  for (const Title::Star& star : title.stars()) {
    if (!star.placed) continue;
    ++placed;
    EXPECT_GE(pixel(star.x, star.y), 32);
  }
  EXPECT_GT(placed, 40);
  EXPECT_LE(stars, placed);
}

TEST_F(TitleTest, TheFlashRisesToWhiteFallsToBlackAndTouchesOnlyColourZero) {
  const std::vector<uint8_t> text = text_of(1, 'A');
  Title title(context(), text);
  watch(title);
  title.run();
  EXPECT_FALSE(watcher.other_colours_changed);
  std::vector<uint8_t> flash;
  for (std::size_t i = 0; i < watcher.phases.size(); ++i) {
    if (watcher.phases[i] == Title::Phase::kFlash) flash.push_back(watcher.colour0[i]);
  }
  // The level set just before each end wait is the one shown at its retrace.
  std::vector<uint8_t> expected;
  for (int v = 0; v <= 62; v += 2) expected.push_back(static_cast<uint8_t>(v));
  for (int v = 63; v >= 1; --v) expected.push_back(static_cast<uint8_t>(v));
  EXPECT_EQ(flash, expected);
  for (std::size_t i = 0; i < watcher.phases.size(); ++i) {
    if (watcher.phases[i] == Title::Phase::kReveal) {
      ASSERT_EQ(watcher.colour0[i], 0) << i;
    }
  }
}

TEST_F(TitleTest, OneScreenShowsOneRevealAndOneLongPause) {
  const std::vector<uint8_t> text = text_of(1, 'W');
  Title title(context(), text);
  watch(title);
  title.run();
  EXPECT_EQ(watcher.retraces, 95 + 333 + 301);
  EXPECT_EQ(pauses(), (std::vector<long>{301}));
  // Every cell holds the whole glyph, whatever the stars did meanwhile: the
  // final stage redraws all 576 pixels.
  const LargeFont& font = large_font();
  for (int cell = 0; cell < kTitleScreenCells; ++cell) {
    const int left = 24 * (cell % 13) + 4;
    const int top = 24 * (cell / 13);
    for (int py = 0; py < 24; ++py) {
      for (int px = 0; px < 24; ++px) {
        const uint8_t glyph = font.sheet[font.glyph_offsets['W' - 'A'] + 312u * py + px];
        const uint8_t shown = pixel(left + px, top + py);
        if (glyph != 0) {
          ASSERT_EQ(shown, glyph) << cell << " " << px << "," << py;
        }
        // Background may hold a star drawn after the cell's last stage.
        if (glyph == 0) {
          ASSERT_TRUE(shown == 0 || shown >= 32) << cell << " " << px << "," << py;
        }
      }
    }
  }
}

TEST_F(TitleTest, ABlankScreenDissolvesThePreviousTextAway) {
  const std::vector<uint8_t> text = text_of(2, 'M');
  Title title(context(), text);
  title.run();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x)
      ASSERT_FALSE(pixel(x, y) >= 1 && pixel(x, y) <= 31) << x << "," << y;
  }
}

TEST_F(TitleTest, TheTextEndsAtItsZeroByteOrAtItsEnd) {
  std::vector<uint8_t> text = text_of(3, 'B');
  text.pop_back();  // no 0 byte: the end of the text ends the part all the same
  Title title(context(), text);
  watch(title);
  title.run();
  EXPECT_EQ(pauses(), (std::vector<long>{301, 1, 301}));
}

TEST_F(TitleTest, CellsDrawOnlyWhatTheirStageCovers) {
  machine.bios().set_video_mode(0x13);
  const std::vector<uint8_t> text = text_of(1, 'O');
  Title title(context(), text);
  // Cell 14 (row 1, column 1) at stage 0: only the 21 pixels around (11,
  // 12) change, to the glyph's values (background included).
  for (int y = 24; y < 48; ++y) {
    for (int x = 28; x < 52; ++x) machine.vga().write8(static_cast<uint16_t>(320 * y + x), 200);
  }
  title.draw_cell(14, 0, '[');
  int changed = 0;
  for (int py = 0; py < 24; ++py) {
    for (int px = 0; px < 24; ++px) {
      const uint8_t value = pixel(28 + px, 24 + py);
      const bool inside = (px - 11) * (px - 11) + (py - 12) * (py - 12) <= 5;
      EXPECT_EQ(value, inside ? 0 : 200) << px << "," << py;
      changed += inside;
    }
  }
  EXPECT_EQ(changed, 21);
  // A character without a glyph is drawn as the blank.
  title.draw_cell(14, 6, '0');
  for (int py = 0; py < 24; ++py) {
    for (int px = 0; px < 24; ++px) ASSERT_EQ(pixel(28 + px, 24 + py), 0);
  }
}

// The starfield alone, on a mode 13h screen.
struct StarTest : TitleTest {
  StarTest() { machine.bios().set_video_mode(0x13); }
  static TitleStars one_star(int16_t x, int16_t y, int16_t z) {
    TitleStars stars{};
    // The others far off the screen's side, out of the way.
    for (TitleStar& star : stars) star = {30000, 30000, 600};
    stars[0] = {x, y, z};
    return stars;
  }
};

TEST_F(StarTest, ProjectionTruncatesTowardZeroAndNearStarsAreBrightest) {
  // z 5 - 5 = 0, q = 80: 64 * -7 / 80 = -5.6, truncated to -5 (not -6);
  // 64 * 13 / 80 = 10.4 to 10.
  const std::vector<uint8_t> text = text_of(1, 'A');
  Title title(context(), text, one_star(-7, 13, 5));
  title.star_step();
  const Title::Star& star = title.stars()[0];
  EXPECT_EQ(star.star.z, 0);
  ASSERT_TRUE(star.placed);
  EXPECT_EQ(star.x, 155);
  EXPECT_EQ(star.y, 110);
  EXPECT_EQ(pixel(155, 110), 37);  // 37 - (0 + 20) div 128
  // The next step erases it and draws it further out.
  title.star_step();
  EXPECT_EQ(pixel(155, 110), 0);
  EXPECT_EQ(star.x, 160 + (64 * -7) / 75);
}

TEST_F(StarTest, AStarLeavesTheScreenAndComesBackFarAway) {
  const std::vector<uint8_t> text = text_of(1, 'A');
  Title title(context(), text, one_star(490, 300, 200));
  const Title::Star& star = title.stars()[0];
  bool left_screen = false;
  int steps = 0;
  while (star.star.z != 700) {
    title.star_step();
    ++steps;
    if (!star.placed) left_screen = true;
    if (left_screen && star.star.z != 700) {
      EXPECT_FALSE(star.placed) << star.star.z;
    }
  }
  EXPECT_TRUE(left_screen);
  // From 200 down by 5 to -20 or less: 44 steps to -20, which wraps.
  EXPECT_EQ(steps, 44);
  ASSERT_TRUE(star.placed);
  EXPECT_EQ(star.x, 160 + 64 * 490 / 780);
  EXPECT_EQ(star.y, 100 + 64 * 300 / 780);
  EXPECT_EQ(pixel(star.x, star.y), 32);  // 37 - 720 div 128: the farthest grey
}

TEST_F(StarTest, StarsNeitherCoverNorEraseLetterPixels) {
  // A letter pixel where the star would land: the star is not drawn.
  const std::vector<uint8_t> text = text_of(1, 'A');
  Title title(context(), text, one_star(0, 0, 100));
  machine.vga().write8(320 * 100 + 160, 9);
  title.star_step();
  EXPECT_FALSE(title.stars()[0].placed);
  EXPECT_EQ(pixel(160, 100), 9);
}

struct CoverCase {
  uint8_t cover;
  bool erased;
};

class StarEraseTest : public StarTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(StarEraseTest, AStarErasesItsPixelOnlyWhileItHoldsAStarsValue) {
  // A star off the middle moves on every step, away from where it was.
  const std::vector<uint8_t> text = text_of(1, 'A');
  Title title(context(), text, one_star(200, 90, 100));
  const Title::Star& star = title.stars()[0];
  title.star_step();
  ASSERT_TRUE(star.placed);
  const int x = star.x;
  const int y = star.y;
  machine.vga().write8(static_cast<uint16_t>(320 * y + x), GetParam().cover);
  title.star_step();
  ASSERT_TRUE(star.x != x || star.y != y);
  EXPECT_EQ(pixel(x, y), GetParam().erased ? 0 : GetParam().cover);
}

INSTANTIATE_TEST_SUITE_P(CoverValues, StarEraseTest,
                         ::testing::Values(CoverCase{1, false}, CoverCase{14, false},
                                           CoverCase{31, false}, CoverCase{32, true},
                                           CoverCase{37, true}, CoverCase{127, true},
                                           CoverCase{128, false}, CoverCase{255, false}),
                         [](const ::testing::TestParamInfo<CoverCase>& param_info) {
                           return "Value" + std::to_string(param_info.param.cover);
                         });

TEST_F(StarTest, TheStoredStarsNeverTouchALetterThroughAWholeScreen) {
  const std::vector<uint8_t> text = text_of(1, 'H');
  Title title(context(), text);
  // A screen full of letters: every star that lands on the letters' cells
  // lands on their background only, and every letter pixel stays.
  for (int cell = 0; cell < kTitleScreenCells; ++cell) title.draw_cell(cell, 6, 'H');
  std::vector<uint8_t> before(320 * 200);
  for (int i = 0; i < 320 * 200; ++i) before[static_cast<std::size_t>(i)] = pixel(i % 320, i / 320);
  for (int step = 0; step < 720; ++step) {
    title.star_step();
    for (const Title::Star& star : title.stars()) {
      if (star.placed) {
        ASSERT_FALSE(before[static_cast<std::size_t>(320 * star.y + star.x)] >= 1 &&
                     before[static_cast<std::size_t>(320 * star.y + star.x)] <= 31);
      }
    }
  }
  for (int i = 0; i < 320 * 200; ++i) {
    const uint8_t was = before[static_cast<std::size_t>(i)];
    if (was >= 1 && was <= 31) {
      ASSERT_EQ(pixel(i % 320, i / 320), was) << i;
    }
  }
}

}  // namespace
}  // namespace intro::title

// The credits part on the machine with a small fixture font: the ring's
// layout, the positions and phases, the shrink walk, the rows on screen,
// the end of the text, Esc, and the ticks.
#include "intro/parts/credits/credits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "intro/parts/credits/credits_part.h"
#include "intro/show/testing/part_harness.h"

namespace intro::credits {
namespace {

using intro::testing::kFiftyHertz;

// A font sheet of three bands whose pixel (px, py) of glyph k reads
// 1 + (k * 7 + py * 3 + px) % 250 (never 0), and a blank band for '['.
struct FixtureFont {
  std::vector<uint8_t> sheet = std::vector<uint8_t>(3 * kGlyphSize * kFontSheetWidth, 0);
  std::array<uint16_t, kGlyphCount> offsets{};

  FixtureFont() {
    for (int k = 0; k < 26; ++k) {
      offsets[k] = static_cast<uint16_t>(7488 * (k / 13) + 24 * (k % 13));
      for (int py = 0; py < kGlyphSize; ++py) {
        for (int px = 0; px < kGlyphSize; ++px)
          sheet[offsets[k] + kFontSheetWidth * py + px] = value(k, px, py);
      }
    }
    offsets[26] = 14976;
  }
  static uint8_t value(int k, int px, int py) {
    return static_cast<uint8_t>(1 + (k * 7 + py * 3 + px) % 250);
  }
  LargeFont font() const { return {sheet, std::span<const uint16_t, kGlyphCount>(offsets)}; }
};

// The table's rule: 100 + 30 sin(i degrees) rounded down, the crest at 129
// (the stored table also holds 330 one unit lower).
WaveTable fixture_wave() {
  WaveTable wave{};
  for (int i = 0; i < kWaveEntries; ++i) {
    const double value = 100.0 + 30.0 * std::sin(i * std::numbers::pi / 180.0);
    wave[i] = static_cast<int16_t>(std::min(129.0, std::floor(value + 1e-9)));
  }
  return wave;
}

std::vector<uint8_t> text_of(const std::string& characters) {
  std::vector<uint8_t> text(characters.begin(), characters.end());
  text.push_back(0);
  return text;
}

const std::string kBlankLine(11, '[');

struct CreditsTest : ::testing::Test, intro::testing::PartHarness {
  FixtureFont fixture;
  WaveTable wave = fixture_wave();
  std::vector<uint8_t> text;

  Credits make(const std::string& characters) {
    text = text_of(characters);
    return Credits(context(), fixture.font(), text, wave);
  }
  std::vector<uint8_t> screen() {
    std::vector<uint8_t> pixels(320 * 200);
    machine.vga().scanout(pixels.data());
    return pixels;
  }
};

// The walk written out pixel by pixel: output pixel i shows the source byte
// under its centre, (2i + 1) * 135 / n, the byte to the left on an exact
// tie, except for the first pixel, which takes the byte to the right.
std::vector<int> reference_sources(int n) {
  std::vector<int> sources;
  for (int i = 0; i < n - 1; ++i) {
    const int numerator = (2 * i + 1) * 135;
    int j = (numerator + n - 1) / n - 1;  // ceil - 1
    if (i == 0 && numerator % n == 0) ++j;
    sources.push_back(j);
  }
  return sources;
}

TEST(ShrinkWalk, MatchesThePixelByPixelReferenceForEveryWidth) {
  for (int n = kNarrowestRow; n <= kWidestRow; ++n) {
    const std::vector<uint16_t> walk = shrink_walk(n);
    const std::vector<int> walked(walk.begin(), walk.end());
    ASSERT_EQ(walked, reference_sources(n)) << "n " << n;
    // Never stretched: each pixel shows a byte of its own, left to right.
    for (std::size_t i = 1; i < walked.size(); ++i) {
      ASSERT_GT(walked[i], walked[i - 1]) << "n " << n << " pixel " << i;
    }
    // The left margin (bytes 0 to 3) is where the row starts, and the walk
    // stays inside the line.
    EXPECT_LE(walked.front(), 3) << n;
    EXPECT_LE(walked.back(), kHalfLineBytes - 1) << n;
  }
}

TEST(ShrinkWalk, RefusesAWidthOutsideTheWavesRange) {
  EXPECT_THROW(shrink_walk(kNarrowestRow - 1), std::invalid_argument);
  EXPECT_THROW(shrink_walk(kWidestRow + 1), std::invalid_argument);
}

TEST_F(CreditsTest, StartUpSetsMode13hInstallsTheTickRoutineAndLoadsThePalette) {
  Credits credits = make(kBlankLine);
  // The screen before: something that the mode set must clear.
  machine.bios().set_video_mode(0x13);
  Mode13Screen(machine).set_pixel(10, 10, 7);
  credits.start_up();
  EXPECT_EQ(Mode13Screen(machine).pixel(10, 10), 0);
  const pc::Routine routine = pc::member_routine<&Credits::tick>(&credits);
  EXPECT_EQ(gus.hook_routine, routine);
  EXPECT_EQ(sb.hook_routine, routine);
  EXPECT_EQ(gus.hook_enable, 1);
  EXPECT_EQ(sb.hook_enable, 1);
  const auto& dac = machine.vga().dac();
  using Rgb = std::array<uint8_t, 3>;
  const std::vector<std::pair<std::vector<int>, Rgb>> colours = {{{2, 3, 18, 19}, {60, 60, 60}},
                                                                 {{4, 5, 20, 21}, {52, 52, 60}},
                                                                 {{6, 7, 22, 23}, {44, 44, 56}},
                                                                 {{8, 9, 24, 25}, {36, 36, 56}},
                                                                 {{10, 11, 26, 27}, {28, 28, 52}},
                                                                 {{12, 13, 28, 29}, {20, 20, 44}},
                                                                 {{14, 16, 30, 31}, {12, 12, 40}},
                                                                 {{248}, {63, 22, 3}},
                                                                 {{255}, {63, 63, 63}}};
  std::array<bool, 256> coloured{};
  for (const auto& [entries, rgb] : colours) {
    for (const int entry : entries) {
      EXPECT_EQ(dac[entry], rgb) << entry;
      coloured[entry] = true;
    }
  }
  for (int entry = 0; entry < 256; ++entry) {
    if (!coloured[entry]) {
      EXPECT_EQ(dac[entry], (Rgb{0, 0, 0})) << entry;
    }
  }
  EXPECT_TRUE(std::all_of(credits.ring().begin(), credits.ring().end(),
                          [](uint8_t byte) { return byte == 0; }));
}

TEST_F(CreditsTest, StoresEachGlyphRowTwiceWithZeroMargins) {
  Credits credits = make(
      "ABCDEFGHIJK"
      "LMNOPQRSTUV"
      "[[[[[[[[[[[");
  start_ticks();
  credits.start_up();
  const auto expect_row = [&](uint16_t at, int line, int py) {
    const auto ring = credits.ring();
    for (int k = 0; k < 11; ++k) {
      for (int px = 0; px < kGlyphSize; ++px) {
        const uint8_t pixel = FixtureFont::value(11 * line + k, px, py);
        ASSERT_EQ(ring[at + 4 + 24 * k + px], pixel) << at << " " << k << "," << px;
        ASSERT_EQ(ring[at + 274 + 24 * k + px], pixel) << at << " " << k << "," << px;
      }
    }
    for (const int margin : {0, 1, 2, 3, 268, 269, 270, 271, 272, 273, 538, 539}) {
      ASSERT_EQ(ring[at + margin], 0) << at << " " << margin;
    }
  };
  // The first row lands half a ring line before the end, its copy past it.
  ASSERT_TRUE(credits.frame());
  expect_row(kFirstStorePosition, 0, 0);
  // From then on the rows fill the ring line by line.
  for (int py = 1; py < 24; ++py) {
    ASSERT_TRUE(credits.frame());
    expect_row(static_cast<uint16_t>(540 * (py - 1)), 0, py);
  }
  ASSERT_TRUE(credits.frame());
  expect_row(540 * 23, 1, 0);
  // Nothing else of the buffer was written.
  const auto ring = credits.ring();
  for (std::size_t at = 540 * 24; at < kFirstStorePosition; ++at) ASSERT_EQ(ring[at], 0) << at;
}

TEST_F(CreditsTest, PositionsStepByARingLineAndWrapAtTheRingsEnd) {
  Credits credits = make(std::string(11 * 5, 'A'));
  start_ticks();
  credits.start_up();
  std::vector<uint16_t> stores;
  std::vector<uint16_t> views;
  for (int f = 0; f < 80; ++f) {
    stores.push_back(credits.store_position());
    views.push_back(credits.view_position());
    ASSERT_TRUE(credits.frame());
  }
  // Store: 40,770, then 0, 540, ... 40,500, then 0 again after 76 lines.
  EXPECT_EQ(stores[0], 40770);
  for (int f = 1; f < 80; ++f) EXPECT_EQ(stores[f], 540 * ((f - 1) % 76)) << f;
  for (int f = 0; f < 80; ++f) EXPECT_EQ(views[f], 540 * (f % 76)) << f;
}

TEST_F(CreditsTest, PhasesStepDownAndGoTo359InsteadOfZeroOrBelow) {
  Credits credits = make(std::string(11 * 10, 'A'));
  start_ticks();
  credits.start_up();
  int left = 181;
  int right = 1;
  for (int f = 0; f < 200; ++f) {
    ASSERT_EQ(credits.left_phase(), left) << f;
    ASSERT_EQ(credits.right_phase(), right) << f;
    ASSERT_TRUE(credits.frame());
    left = left - 2 <= 0 ? 359 : left - 2;
    right = right - 4 <= 0 ? 359 : right - 4;
  }
}

TEST_F(CreditsTest, RowWidthsStayBetween131And249AndReachBoth) {
  const WaveTable& stored = wave_table();
  int narrowest = 1000;
  int widest = 0;
  for (int l = 1; l < kWaveEntries; ++l) {
    for (int r = 1; r < kWaveEntries; ++r) {
      const int n = stored[r] + 190 - stored[l];
      narrowest = std::min(narrowest, n);
      widest = std::max(widest, n);
    }
    // The row starts at columns 30 to 89.
    EXPECT_GE(stored[l] - 40, 30);
    EXPECT_LE(stored[l] - 40, 89);
  }
  EXPECT_EQ(narrowest, 131);
  EXPECT_EQ(widest, 249);
}

TEST_F(CreditsTest, DrawsRows25To174FromTheViewSqueezedBetweenTheWaves) {
  Credits credits = make(
      "[[[[[[[[[[["
      "ABCDEFGHIJK"
      "LMNOPQRSTUV"
      "WXYZABCDEFG"
      "[[[[[[[[[[[");
  start_ticks();
  credits.start_up();
  for (int f = 0; f < 90; ++f) {
    const int16_t left = credits.left_phase();
    const int16_t right = credits.right_phase();
    const uint16_t view = credits.view_position();
    ASSERT_TRUE(credits.frame());
    if (f % 15 != 14) continue;
    // Every row checked against the ring as it stands after the frame: the
    // row stored in this frame is not in view, so the ring shows what the
    // frame drew.
    const std::vector<uint8_t> pixels = screen();
    const auto ring = credits.ring();
    int l = left;
    int r = right;
    uint16_t source = view;
    for (int y = 0; y < 200; ++y) {
      if (y < kFirstScreenRow || y > kLastScreenRow) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(pixels[y * 320 + x], 0) << x << "," << y;
        continue;
      }
      const int n = wave[r] + 190 - wave[l];
      const int first = wave[l] - 40;
      const std::vector<int> from = reference_sources(n);
      for (int i = 0; i < n - 1; ++i) {
        ASSERT_EQ(pixels[y * 320 + first + i], ring[source + from[i]])
            << "frame " << f << " row " << y << " pixel " << i;
      }
      // Outside columns 30 to 277 nothing is ever drawn.
      for (int x = 0; x < 30; ++x) ASSERT_EQ(pixels[y * 320 + x], 0) << x << "," << y;
      for (int x = 278; x < 320; ++x) ASSERT_EQ(pixels[y * 320 + x], 0) << x << "," << y;
      source = static_cast<uint16_t>(source + 270 >= 41040 ? 0 : source + 270);
      l = l == 1 ? 359 : l - 1;
      r = r == 1 ? 359 : r - 1;
    }
  }
}

TEST_F(CreditsTest, TextEntersAtTheBottomAndRisesTwoRowsAFrame) {
  // Letters where the fixture has no 0: a row of the column is blank until
  // the text reaches it.
  Credits credits = make(kBlankLine + std::string(11, 'H') + kBlankLine + kBlankLine);
  start_ticks();
  credits.start_up();
  const auto lit_rows = [&] {
    std::vector<int> rows;
    const std::vector<uint8_t> pixels = screen();
    for (int y = 0; y < 200; ++y) {
      if (pixels[y * 320 + 160] != 0) rows.push_back(y);
    }
    return rows;
  };
  for (int f = 0; f < 25; ++f) ASSERT_TRUE(credits.frame());
  EXPECT_TRUE(lit_rows().empty());
  // Frame 25 stored the line's first row; frame 26 shows it at the bottom.
  ASSERT_TRUE(credits.frame());
  EXPECT_EQ(lit_rows(), (std::vector<int>{173, 174}));
  ASSERT_TRUE(credits.frame());
  EXPECT_EQ(lit_rows(), (std::vector<int>{171, 172, 173, 174}));
  for (int f = 0; f < 30; ++f) ASSERT_TRUE(credits.frame());
  // 32 frames of the line are in view: its 24 rows, 48 screen rows, now
  // risen 16 rows above the bottom.
  std::vector<int> expected;
  for (int y = 175 - 64; y < 175 - 16; ++y) expected.push_back(y);
  EXPECT_EQ(lit_rows(), expected);
}

TEST_F(CreditsTest, OneLineOfTextEndsAfter24Frames) {
  Credits credits = make("ABCDEFGHIJK");
  start_ticks();
  credits.run();
  EXPECT_EQ(credits.ticks_seen(), 24u);
  EXPECT_EQ(credits.end_flag(), 1);
  // One tick per frame at 50 ticks a second against 70 retraces.
  EXPECT_NEAR(static_cast<double>(gus.calls), 24, 1);
  // The routine stays enabled and harmless after the part.
  EXPECT_EQ(gus.hook_enable, 1);
  EXPECT_EQ(sb.hook_enable, 1);
  const uint32_t calls = gus.calls;
  machine.advance_to(machine.now() + pc::kPicosPerSecond);
  EXPECT_GE(gus.calls, calls + 49);
  EXPECT_EQ(credits.tick_flag(), 1);
}

TEST_F(CreditsTest, TheWholeTextTakesTwentyFourTicksALine) {
  const std::string characters = kBlankLine + std::string(11, 'Q') + kBlankLine + kBlankLine;
  Credits credits = make(characters);
  start_ticks(kFiftyHertz, sb);
  const pc::Picos start = machine.now();
  credits.run();
  EXPECT_EQ(credits.ticks_seen(), 96u);
  EXPECT_NEAR(pc::picos_to_seconds(machine.now() - start), 96 / 49.9992, 0.03);
}

TEST_F(CreditsTest, SeveralTicksInOneFrameGiveOneFrame) {
  Credits credits = make(
      "ABCDEFGHIJK"
      "[[[[[[[[[[[");
  // About 500 ticks a second: seven or so fall in each frame.
  start_ticks(2386, gus);
  const pc::Picos start = machine.now();
  credits.run();
  EXPECT_EQ(credits.ticks_seen(), 48u);
  EXPECT_GT(gus.calls, 48u * 5);
  // The retrace wait paces the frames now: one a retrace.
  EXPECT_NEAR(pc::picos_to_seconds(machine.now() - start) * 70.086, 48, 2);
}

class EscEndsTheCredits : public CreditsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EscEndsTheCredits, AtTheEndOfTheFrameItIsSeenIn) {
  Credits credits = make(std::string(11 * 40, 'E'));
  start_ticks();
  credits.start_up();
  const int frames_before = GetParam();
  for (int f = 0; f < frames_before; ++f) ASSERT_TRUE(credits.frame());
  // Pressed at the start of the frame, seen after its tick.
  machine.key_event(0x01);
  EXPECT_FALSE(credits.frame());
  EXPECT_EQ(credits.ticks_seen(), static_cast<uint32_t>(frames_before + 1));
  EXPECT_EQ(credits.end_flag(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, EscEndsTheCredits, ::testing::Values(0, 1, 23, 24, 100, 500));

TEST_F(CreditsTest, EscPressedDuringTheTickWaitEndsTheFrame) {
  Credits credits = make(std::string(11 * 40, 'E'));
  // Slow ticks: the frame waits long for its tick, and the key comes then.
  start_ticks(0);
  credits.start_up();
  ASSERT_TRUE(credits.frame());
  struct Press final : pc::TimedDevice {
    pc::Machine& machine;
    pc::Picos at;
    explicit Press(pc::Machine& m, pc::Picos t) : machine(m), at(t) {}
    pc::Picos next_event() const override { return at; }
    void fire(pc::Picos) override {
      at = pc::kNever;
      machine.key_event(0x01);
    }
  } press(machine, machine.now() + pc::kPicosPerSecond / 50);
  machine.add_timed(&press);
  EXPECT_FALSE(credits.frame());
  machine.remove_timed(&press);
  EXPECT_EQ(credits.ticks_seen(), 2u);
}

struct KeyCase {
  uint8_t code;
  const char* what;
};
void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.what; }

class KeysThatDoNothing : public CreditsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeysThatDoNothing, LeaveTheCreditsRunning) {
  Credits credits = make(std::string(11 * 3, 'E'));
  start_ticks();
  credits.start_up();
  ASSERT_TRUE(credits.frame());
  machine.key_event(GetParam().code);
  for (int f = 1; f < 71; ++f) ASSERT_TRUE(credits.frame()) << GetParam().what << " frame " << f;
  EXPECT_FALSE(credits.frame());
  EXPECT_EQ(credits.end_flag(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysThatDoNothing,
                         ::testing::Values(KeyCase{0x81, "released Esc"}, KeyCase{0x1C, "Enter"},
                                           KeyCase{0x39, "Space"}, KeyCase{0x9C, "released Enter"},
                                           KeyCase{0xE0, "extended prefix"}));

TEST_F(CreditsTest, EscReleasedBeforeTheTickDoesNothing) {
  Credits credits = make(std::string(11 * 2, 'E'));
  start_ticks();
  credits.start_up();
  machine.key_event(0x01);
  machine.key_event(0x81);
  credits.run();
  EXPECT_EQ(credits.ticks_seen(), 48u);
}

struct BadInput {
  const char* what;
  std::string text;
  bool bad_font;
  int bad_wave_entry;
};
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.what; }

class RefusedInput : public CreditsTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RefusedInput, ThrowsInvalidArgument) {
  std::vector<uint8_t> bytes(GetParam().text.begin(), GetParam().text.end());
  FixtureFont font;
  if (GetParam().bad_font) font.offsets[3] = static_cast<uint16_t>(font.sheet.size() - 100);
  if (GetParam().bad_wave_entry >= 0) wave[GetParam().bad_wave_entry] = 130;
  EXPECT_THROW(Credits(context(), font.font(), bytes, wave), std::invalid_argument)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(BadInput{"short line", std::string("ABCDEF") + '\0', false, -1},
                      BadInput{"no zero", "ABCDEFGHIJK", false, -1},
                      BadInput{"digit", std::string("ABCDEFGHIJ1") + '\0', false, -1},
                      BadInput{"glyph off the sheet", std::string("ABCDEFGHIJK") + '\0', true, -1},
                      BadInput{"wave entry", std::string("ABCDEFGHIJK") + '\0', false, 90}));

TEST_F(CreditsTest, TheStoredCreditsRunTheirWholeTextAndLeaveTheColumnBlank) {
  const std::unique_ptr<Part> credits = make_part(context());
  start_ticks();
  const pc::Picos start = machine.now();
  credits->run();
  // 87 lines of 24 frames, one a tick.
  EXPECT_EQ(credits->ticks_seen(), 87u * 24);
  EXPECT_NEAR(pc::picos_to_seconds(machine.now() - start), 87 * 24 / 49.9992, 0.05);
  // The last lines are blank: the words have risen out of the column.
  const std::vector<uint8_t> pixels = screen();
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 320 * 200);
}

TEST_F(CreditsTest, TheStoredCreditsLeaveNoTracesBesideTheColumn) {
  // Outside each row's span only what earlier frames left there shows; the
  // stored text keeps letters away from the edges, so that is black.
  Credits credits(context(), large_font(), credits_text(), wave_table());
  const WaveTable& stored = wave_table();
  start_ticks();
  credits.start_up();
  std::vector<uint8_t> pixels(320 * 200);
  int lit_in_column = 0;
  for (bool more = true; more;) {
    const int16_t left = credits.left_phase();
    const int16_t right = credits.right_phase();
    more = credits.frame();
    machine.vga().scanout(pixels.data());
    int l = left;
    int r = right;
    for (int y = kFirstScreenRow; y <= kLastScreenRow; ++y) {
      const int first = stored[l] - 40;
      const int last = stored[r] + 148;
      for (int x = 0; x < 320; ++x) {
        const uint8_t pixel = pixels[static_cast<std::size_t>(y * 320 + x)];
        if (x >= first && x <= last) {
          lit_in_column += pixel != 0;
        } else {
          ASSERT_EQ(pixel, 0) << "frame " << credits.ticks_seen() << " at " << x << "," << y;
        }
      }
      l = l == 1 ? 359 : l - 1;
      r = r == 1 ? 359 : r - 1;
    }
  }
  EXPECT_GT(lit_in_column, 0);
}

}  // namespace
}  // namespace intro::credits

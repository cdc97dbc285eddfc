// DAC loads and fade steps, and the mode 13h screen's addressing.
#include "intro/parts/common/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "intro/parts/common/mode13_screen.h"
#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

struct PaletteTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
};

TEST_F(PaletteTest, LoadStartsAtTheEntryGivenAndWalksOn) {
  machine.bios().set_video_mode(0x13);
  const std::array<uint8_t, 6> rgb = {1, 2, 3, 63, 62, 61};
  // Six bytes from entry 254 fill exactly the last two entries, 254 and 255.
  load_palette(machine, rgb, 254);
  const auto& dac = machine.vga().dac();
  EXPECT_EQ(dac[254], (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(dac[255], (std::array<uint8_t, 3>{63, 62, 61}));
}

TEST_F(PaletteTest, FadeLowersEveryComponentAndHoldsAtBlack) {
  machine.bios().set_video_mode(0x13);
  std::vector<uint8_t> rgb(510);
  // The values run through 0 to 63 again and again, so with step 62 only the components of 63 stay
  // above 0. The 510 bytes make 170 entries.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i % 64);
  // This is a copy, not a reference, so it still holds the old colours after the load.
  const auto before = machine.vga().dac();
  load_faded_palette(machine, rgb, 62);
  const auto& dac = machine.vga().dac();
  for (int entry = 0; entry < 170; ++entry) {
    for (int c = 0; c < 3; ++c) {
      const int stored = rgb[static_cast<std::size_t>(3 * entry + c)];
      EXPECT_EQ(dac[entry][c], stored > 62 ? stored - 62 : 0) << entry;
    }
  }
  // Entries past the bytes given keep what they held.
  for (int entry = 170; entry < 256; ++entry) EXPECT_EQ(dac[entry], before[entry]) << entry;
}

TEST_F(PaletteTest, Mode13PixelsAreShownWhereTheyWereWritten) {
  machine.bios().set_video_mode(0x13);
  Mode13Screen screen(machine);
  // Bytes 319 and 320 are neighbours in memory but lie on different rows, so a wrong row width
  // would show here.
  screen.set_pixel(319, 0, 7);
  screen.set_pixel(0, 1, 9);
  const std::array<uint8_t, 3> row = {4, 5, 6};
  // Three pixels from column 317 end at column 319 of the last row, the last byte of the screen.
  screen.write_row(317, 199, row);
  EXPECT_EQ(screen.pixel(318, 199), 5);
  struct Shown : pc::Vga::Monitor {
    std::vector<uint8_t> picture = std::vector<uint8_t>(320 * 200);
    void retrace(const pc::Vga& vga, pc::Picos) override { vga.scanout(picture.data()); }
  } shown;
  machine.vga().set_monitor(&shown);
  // A fiftieth of a second is 20 ms, longer than one frame at about 70 a second, so at least one
  // retrace fills the picture.
  machine.advance_to(machine.now() + pc::kPicosPerSecond / 50);
  EXPECT_EQ(shown.picture[319], 7);
  EXPECT_EQ(shown.picture[320], 9);
  EXPECT_EQ(shown.picture[320 * 199 + 317], 4);
  EXPECT_EQ(shown.picture[320 * 199 + 319], 6);
  EXPECT_EQ(shown.picture[320 * 100 + 100], 0);
}

}  // namespace
}  // namespace intro

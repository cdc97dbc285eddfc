// The tunnel's palette: ten bands of blue, the two highlight entries, black
// beyond the tube's colours and white 255.
#include "intro/parts/tunnel/tunnel_palette.h"

#include <gtest/gtest.h>

namespace intro::tunnel {
namespace {

std::array<int, 3> rgb(int colour) {
  const Palette& p = tunnel_palette();
  return {p[3 * colour], p[3 * colour + 1], p[3 * colour + 2]};
}

TEST(TunnelPalette, BandsOfBlue) {
  struct Entry {
    int colour;
    int blue;
  };
  // First and last entries of some bands, the darkest band's low point.
  for (const Entry e : {Entry{1, 44}, Entry{7, 39}, Entry{10, 43}, Entry{16, 45}, Entry{17, 39},
                        Entry{80, 23}, Entry{85, 6}, Entry{90, 23}, Entry{96, 27}, Entry{112, 27},
                        Entry{145, 39}, Entry{160, 42}}) {
    EXPECT_EQ(rgb(e.colour), (std::array<int, 3>{0, 0, e.blue})) << e.colour;
  }
  for (int colour = 1; colour <= 160; ++colour) {
    if (colour == 8 || colour == 9) continue;
    EXPECT_EQ(rgb(colour)[0], 0) << colour;
    EXPECT_EQ(rgb(colour)[1], 0) << colour;
    EXPECT_GT(rgb(colour)[2], 0) << colour;
  }
  // From the second band on, bands rise again in mirror order after the
  // darkest: 17-32 as 145-160, 33-48 as 129-144, 49-64 as 113-128.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(rgb(17 + k), rgb(145 + k));
    EXPECT_EQ(rgb(33 + k), rgb(129 + k));
    EXPECT_EQ(rgb(49 + k), rgb(113 + k));
  }
}

TEST(TunnelPalette, HighlightBlackAndWhite) {
  EXPECT_EQ(rgb(8), (std::array<int, 3>{14, 41, 63}));
  EXPECT_EQ(rgb(9), (std::array<int, 3>{14, 41, 63}));
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  for (int colour = 161; colour <= 254; ++colour)
    EXPECT_EQ(rgb(colour), (std::array<int, 3>{0, 0, 0})) << colour;
  EXPECT_EQ(rgb(255), (std::array<int, 3>{63, 63, 63}));
}

}  // namespace
}  // namespace intro::tunnel

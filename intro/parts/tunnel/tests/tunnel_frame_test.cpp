// The tunnel frame by frame: the rings and their helix, the projection, the
// tube's quads and colours, the far opening, and what the drawing touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "intro/data/trig_tables.h"
#include "intro/parts/tunnel/tunnel_part.h"
#include "intro/show/testing/part_harness.h"

namespace intro::tunnel {
namespace {

constexpr int kFrames = 463;

struct TunnelFrameTest : ::testing::Test, intro::testing::PartHarness {
  Tunnel tunnel{context()};

  TunnelFrameTest() {
    machine.bios().set_video_mode(0x13);
    tunnel.start_up();
  }
  uint8_t pixel(int page, int x, int y) {
    return machine.vga().plane_byte(
        x & 3, static_cast<uint16_t>(kPageOffsets[page] + kRowBytes * y + x / 4));
  }
  // The divisor of the latest projection for a ring point: camera z has
  // moved on by 5 since.
  int depth(const RingPoint& point) const { return point.z + 48 - (tunnel.camera_z() - 5); }
};

TEST_F(TunnelFrameTest, FirstRingsAfterStartUp) {
  // Ring r: angle 10 r, z = -40 + 10 r, centre (cos >> 4) - 8, sin >> 4.
  // cos 0 = 2047, cos 30 = 1773, sin 30 = 1024, cos 90 = 0, sin 90 = 2047.
  struct Expected {
    int slot;
    int centre_x;
    int centre_y;
    int z;
  };
  for (const Expected e : {Expected{0, 127 - 8, 0, -40}, Expected{3, 110 - 8, 64, -10},
                           Expected{9, 0 - 8, 127, 50}, Expected{10, -23 - 8, 126, 60}}) {
    for (int i = 0; i < kRingPoints; ++i) {
      const RingPoint& point = tunnel.rings()[e.slot][i];
      EXPECT_EQ(point.x, kBaseRingX[i] + e.centre_x) << e.slot << " point " << i;
      EXPECT_EQ(point.y, kBaseRingY[i] + e.centre_y) << e.slot << " point " << i;
      EXPECT_EQ(point.z, e.z) << e.slot << " point " << i;
    }
  }
  EXPECT_EQ(tunnel.ring_angle(), 110);
  EXPECT_EQ(tunnel.newest_slot(), 10);
  EXPECT_EQ(tunnel.previous_slot(), 9);
  EXPECT_EQ(tunnel.colour_base(), 145);
  EXPECT_EQ(tunnel.camera_z(), 0);
}

TEST_F(TunnelFrameTest, FirstFrameMakesNoRingTheSecondOneAtZ65) {
  const auto first_rings = tunnel.rings();
  tunnel.draw_frame();
  EXPECT_EQ(tunnel.newest_slot(), 10);
  EXPECT_EQ(tunnel.camera_z(), 5);
  EXPECT_EQ(tunnel.camera_angle(), 5);
  EXPECT_EQ(tunnel.colour_base(), 145);
  for (int s = 0; s < kRingSlots; ++s) {
    for (int i = 0; i < kRingPoints; ++i) {
      EXPECT_EQ(tunnel.rings()[s][i].x, first_rings[s][i].x);
      EXPECT_EQ(tunnel.rings()[s][i].z, first_rings[s][i].z);
    }
  }
  tunnel.draw_frame();
  EXPECT_EQ(tunnel.newest_slot(), 0);
  EXPECT_EQ(tunnel.previous_slot(), 10);
  EXPECT_EQ(tunnel.ring_angle(), 120);
  EXPECT_EQ(tunnel.colour_base(), 129);
  // Angle 110: cos = -700, sin = 1924; no shift.
  for (int i = 0; i < kRingPoints; ++i) {
    const RingPoint& point = tunnel.rings()[0][i];
    EXPECT_EQ(point.x, kBaseRingX[i] - 44);
    EXPECT_EQ(point.y, kBaseRingY[i] + 120);
    EXPECT_EQ(point.z, 65);
  }
  tunnel.draw_frame();
  EXPECT_EQ(tunnel.newest_slot(), 0);
  tunnel.draw_frame();
  EXPECT_EQ(tunnel.newest_slot(), 1);
  EXPECT_EQ(tunnel.rings()[1][0].z, 75);
}

TEST_F(TunnelFrameTest, FirstFrameProjection) {
  tunnel.draw_frame();
  // Camera angle 5: sway (127, 11); camera z 0 while projecting.
  struct Expected {
    int slot;
    int point;
    ScreenPoint screen;
  };
  const Expected cases[] = {
      // (-31 - 127) * 64 / 108 = -93.6 truncates to -93; (76 - 11) * 32 / 108 = 19.
      {10, 8, {67, 119}},
      // Depth 8: (119 - 127) * 64 / 8 = -64; (50 - 11) * 32 / 8 = 156.
      {0, 0, {96, 256}},
      {0, 4, {496, 56}},
      {0, 12, {-304, 56}},
  };
  for (const Expected& e : cases) {
    EXPECT_EQ(tunnel.rings()[e.slot][e.point].screen, e.screen) << e.slot << " " << e.point;
  }
}

TEST_F(TunnelFrameTest, EveryRingOnTheHelixTheFirstElevenShiftedUntilFrame22) {
  // Rings made in the loop have angle z + 45 (z = 5 f + 55 in frame f, the
  // angle 100 + 5 f); the first ones angle z + 40, 8 units further left.
  const auto helix_centre = [](int angle, int shift) {
    return std::pair<int, int>{(cosine_table()[angle % 360] >> 4) + shift,
                               sine_table()[angle % 360] >> 4};
  };
  for (int frame = 1; frame <= 30; ++frame) {
    tunnel.draw_frame();
    int shifted = 0;
    for (const Ring& ring : tunnel.rings()) {
      const bool first = ring[0].z <= 60;
      shifted += first;
      const auto [centre_x, centre_y] =
          first ? helix_centre(ring[0].z + 40, -8) : helix_centre(ring[0].z + 45, 0);
      for (int i = 0; i < kRingPoints; ++i) {
        ASSERT_EQ(ring[i].x, kBaseRingX[i] + centre_x) << "frame " << frame << " z " << ring[0].z;
        ASSERT_EQ(ring[i].y, kBaseRingY[i] + centre_y) << "frame " << frame << " z " << ring[0].z;
      }
    }
    EXPECT_EQ(shifted, std::max(0, 11 - frame / 2)) << "frame " << frame;
  }
}

TEST_F(TunnelFrameTest, ARingLives22FramesFromDepth108To3) {
  // The ring made in frame 2 in slot 0.
  for (int frame = 1; frame <= 24; ++frame) {
    tunnel.draw_frame();
    const RingPoint& point = tunnel.rings()[0][0];
    if (frame == 1) continue;
    if (frame <= 23) {
      ASSERT_EQ(point.z, 65) << frame;
      EXPECT_EQ(depth(point), 108 - 5 * (frame - 2)) << frame;
    } else {
      EXPECT_EQ(point.z, 5 * 23 + 60);  // reused in the frame after depth 3
      EXPECT_EQ(depth(point), 108);
    }
  }
}

TEST_F(TunnelFrameTest, DivisorStaysBetween3And108ThroughThePart) {
  std::set<int> depths;
  for (int frame = 1; frame <= kFrames; ++frame) {
    tunnel.draw_frame();
    for (const Ring& ring : tunnel.rings()) {
      for (const RingPoint& point : ring) depths.insert(depth(point));
    }
    ASSERT_EQ(tunnel.finish_frame(), frame < kFrames);
  }
  EXPECT_EQ(*depths.begin(), 3);
  EXPECT_EQ(*depths.rbegin(), 108);
}

TEST_F(TunnelFrameTest, EachFrame160QuadsFarthestFirstEachColourOnceABandPerRingPair) {
  std::map<std::pair<int, int>, uint8_t> band_of_pair;  // by the rings' z
  for (int frame = 1; frame <= kFrames; ++frame) {
    tunnel.draw_frame();
    const auto quads = tunnel.tube_quads();
    std::set<int> colours;
    for (const TubeQuad& quad : quads) colours.insert(quad.colour);
    ASSERT_EQ(colours.size(), 160u) << frame;
    ASSERT_EQ(*colours.begin(), 1);
    ASSERT_EQ(*colours.rbegin(), 160);
    int a = tunnel.newest_slot();
    for (int pair = 0; pair < kRingSlots - 1; ++pair) {
      const int b = a == 0 ? kRingSlots - 1 : a - 1;
      const Ring& ring_a = tunnel.rings()[a];
      const Ring& ring_b = tunnel.rings()[b];
      ASSERT_GT(ring_a[0].z, ring_b[0].z);  // A the farther ring, pairs nearer and nearer
      const TubeQuad* band = &quads[static_cast<std::size_t>(kRingPoints * pair)];
      for (int j = 0; j < kRingPoints; ++j) {
        const int next = (j + 1) % kRingPoints;
        // The closing quad runs from point 0 back to point 15.
        const std::array<ScreenPoint, 4> corners =
            j < kRingPoints - 1 ? std::array{ring_a[j].screen, ring_a[next].screen,
                                             ring_b[next].screen, ring_b[j].screen}
                                : std::array{ring_a[0].screen, ring_a[j].screen, ring_b[j].screen,
                                             ring_b[0].screen};
        ASSERT_EQ(band[j].corners, corners) << frame << " pair " << pair << " quad " << j;
        ASSERT_EQ(band[j].colour, (band[0].colour - 1 + j) % 160 + 1);
      }
      // A pair keeps its band from the frame it joins to the frame it goes.
      const auto [known, joined] =
          band_of_pair.emplace(std::pair{ring_a[0].z, ring_b[0].z}, band[0].colour);
      ASSERT_EQ(known->second, band[0].colour) << "frame " << frame << " pair " << pair;
      ASSERT_EQ(band[0].colour % 16, 1);
      a = b;
    }
    EXPECT_EQ(quads[0].colour, tunnel.colour_base());
    ASSERT_EQ(tunnel.finish_frame(), frame < kFrames);
  }
  EXPECT_EQ(band_of_pair.size(), 10u + kFrames / 2);
}

TEST_F(TunnelFrameTest, DrawingStaysOnTheBackPageAndCoversItButTheFarOpening) {
  // Each frame starts on a back page of colour 255: whatever is left of it
  // was not drawn.
  pc::Vga& vga = machine.vga();
  std::vector<uint8_t> before(4 * 0x10000);
  for (int frame = 1; frame <= kFrames; ++frame) {
    const int page = tunnel.pages().back_page();
    tunnel.pages().fill_rows(page, 0, kScreenHeight - 1, 255);
    for (int offset = 0; offset < 0x10000; ++offset) {
      for (int plane = 0; plane < 4; ++plane)
        before[static_cast<std::size_t>(4 * offset + plane)] =
            vga.plane_byte(plane, static_cast<uint16_t>(offset));
    }
    tunnel.draw_frame();
    const int first = kPageOffsets[page];
    for (int offset = 0; offset < 0x10000; ++offset) {
      if (offset >= first && offset < first + 16000) continue;
      for (int plane = 0; plane < 4; ++plane)
        ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)),
                  before[static_cast<std::size_t>(4 * offset + plane)])
            << "frame " << frame << " wrote offset " << offset;
    }
    // Apart from the first rings' frames, nothing is left undrawn but a
    // sliver of the far opening: inside the newest ring's outline.
    if (frame > 22) {
      const Ring& newest = tunnel.rings()[tunnel.newest_slot()];
      int left = 319, right = 0, top = 199, bottom = 0;
      for (const RingPoint& point : newest) {
        left = std::min<int>(left, point.screen.x), right = std::max<int>(right, point.screen.x);
        top = std::min<int>(top, point.screen.y), bottom = std::max<int>(bottom, point.screen.y);
      }
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          if (pixel(page, x, y) != 255) continue;
          ASSERT_TRUE(x >= left && x <= right && y >= top && y <= bottom)
              << "frame " << frame << " left " << x << "," << y;
        }
      }
    }
    ASSERT_EQ(tunnel.finish_frame(), frame < kFrames);
  }
}

TEST_F(TunnelFrameTest, FarOpeningIsClearedAroundTheNewestRingsTopPoint) {
  int frames_showing_the_opening = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    const int page = tunnel.pages().back_page();
    tunnel.pages().fill_rows(page, 0, kScreenHeight - 1, 255);
    tunnel.draw_frame();
    const ScreenPoint top = tunnel.rings()[tunnel.newest_slot()][8].screen;
    // 30 rows from the top point's, 16 bytes from 7 left of its byte; the box
    // lies wholly on the screen in every frame of the flight.
    const int box_left = 4 * (top.x / 4) - 28;
    const int box_right = box_left + 63;
    ASSERT_GE(box_left, 0) << frame;
    ASSERT_LE(box_right, 319) << frame;
    ASSERT_GE(top.y, 0) << frame;
    ASSERT_LE(top.y + 29, 199) << frame;
    // The quads never draw colour 0, so black is what they left of the box;
    // the bend of the tube hides the opening in many frames.
    int black = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool in_box = x >= box_left && x <= box_right && y >= top.y && y <= top.y + 29;
        const uint8_t colour = pixel(page, x, y);
        if (in_box) {
          ASSERT_NE(colour, 255) << "frame " << frame << " at " << x << "," << y;
        }
        if (colour == 0) {
          ASSERT_TRUE(in_box) << "frame " << frame << " at " << x << "," << y;
          ++black;
        }
      }
    }
    frames_showing_the_opening += black > 0;
    ASSERT_EQ(tunnel.finish_frame(), frame < kFrames);
  }
  EXPECT_GT(frames_showing_the_opening, 100);
}

}  // namespace
}  // namespace intro::tunnel

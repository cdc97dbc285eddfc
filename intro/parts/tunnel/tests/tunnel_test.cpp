// The tunnel part on the machine: start-up from the title's mode 13h screen,
// one retrace per frame while the music plays on, the fade, and the state
// it leaves for the pause and the credits.
#include "intro/parts/tunnel/tunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "intro/parts/tunnel/tunnel_part.h"
#include "intro/show/testing/part_harness.h"

namespace intro::tunnel {
namespace {

using Dac = std::array<std::array<uint8_t, 3>, 256>;

// The palette as loaded, colours 0 to 169 lowered by `step`.
Dac faded(int step) {
  Dac dac;
  for (int colour = 0; colour < 256; ++colour) {
    for (int c = 0; c < 3; ++c) {
      const int value = tunnel_palette()[static_cast<std::size_t>(3 * colour + c)];
      dac[colour][c] = static_cast<uint8_t>(colour < 170 ? std::max(0, value - step) : value);
    }
  }
  return dac;
}

// What every retrace shows: the start address, the palette, the picture.
struct Watcher : pc::Vga::Monitor {
  std::vector<uint16_t> start_addresses;
  std::vector<Dac> palettes;
  std::vector<std::vector<uint8_t>> pictures;
  void retrace(const pc::Vga& vga, pc::Picos) override {
    start_addresses.push_back(vga.shown_start_address());
    palettes.push_back(vga.dac());
    pictures.emplace_back(320 * 200);
    vga.scanout(pictures.back().data());
  }
};

struct TunnelTest : ::testing::Test, intro::testing::PartHarness {
  Watcher watcher;
  TunnelTest() {
    // The title leaves BIOS mode 13h with its own picture and palette.
    machine.bios().set_video_mode(0x13);
    for (uint16_t offset = 0; offset < 64000; offset += 7) machine.vga().write8(offset, 0x5A);
    machine.vga().set_monitor(&watcher);
  }
};

TEST_F(TunnelTest, StartUpUnchainsClearsBothPagesAndLoadsThePalette) {
  Tunnel tunnel{context()};
  tunnel.start_up();
  const pc::Vga& vga = machine.vga();
  EXPECT_EQ(vga.sequencer(4), 0x06);
  EXPECT_EQ(vga.sequencer(2), 0x0F);
  EXPECT_EQ(vga.crtc(0x14), 0x00);
  EXPECT_EQ(vga.crtc(0x17), 0xE3);
  for (int plane = 0; plane < 4; ++plane) {
    for (int offset = 0; offset < 0x10000; ++offset)
      ASSERT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(offset)), 0) << plane << ":" << offset;
  }
  EXPECT_EQ(vga.dac(), faded(0));
  EXPECT_EQ(tunnel.pages().back_page(), 1);
}

TEST_F(TunnelTest, Runs463FramesIn462RetracesAndFadesAfterFrame400) {
  // The music plays on through the part, which leaves the hooks alone.
  struct Music {
    int ticks = 0;
    void tick() { ++ticks; }
  } music;
  gus.hook_routine = pc::member_routine<&Music::tick>(&music);
  gus.hook_enable = 1;
  start_ticks();
  const TickHook gus_before = gus, sb_before = sb;
  std::unique_ptr<Part> part = make_part(context());
  const auto& tunnel = static_cast<const Tunnel&>(*part);
  part->run();

  EXPECT_EQ(tunnel.frame_counter(), 462);
  EXPECT_EQ(tunnel.fade_step(), Tunnel::kEndFadeStep);
  EXPECT_TRUE(tunnel.fading());
  EXPECT_EQ(tunnel.camera_z(), 5 * 463);  // 463 frames drawn
  EXPECT_EQ(part->ticks_seen(), 0u);
  ASSERT_EQ(watcher.start_addresses.size(), 462u);
  // About 6.6 seconds at 70 retraces a second; the player ticked meanwhile.
  EXPECT_NEAR(music.ticks, 462 * 50 / 70.086, 2);
  EXPECT_EQ(gus.hook_enable, gus_before.hook_enable);
  EXPECT_EQ(gus.hook_routine, gus_before.hook_routine);
  EXPECT_EQ(sb.hook_enable, sb_before.hook_enable);
  EXPECT_EQ(sb.hook_routine, sb_before.hook_routine);

  // Retrace k shows frame k, page 1 first, and the palette of its fade step.
  for (std::size_t k = 1; k <= 462; ++k) {
    ASSERT_EQ(watcher.start_addresses[k - 1], k % 2 ? 16000 : 0) << k;
    const int step = std::max(0, static_cast<int>(k) - 400);
    ASSERT_EQ(watcher.palettes[k - 1], faded(step)) << "retrace " << k;
  }
  // Every frame differs from the one before: the flight moves each frame.
  for (std::size_t k = 1; k < 462; ++k)
    ASSERT_NE(watcher.pictures[k], watcher.pictures[k - 1]) << k;

  // Frame 463 is in view without a wait; colours 0 to 169 stay at step 62:
  // black but for colours 8 and 9 at blue 1.
  const pc::Vga& vga = machine.vga();
  EXPECT_EQ(vga.start_address(), 16000);
  EXPECT_EQ(tunnel.pages().back_page(), 0);
  const Dac dac = vga.dac();
  EXPECT_EQ(dac, faded(62));
  for (int colour = 0; colour < 170; ++colour) {
    const std::array<uint8_t, 3> expected =
        colour == 8 || colour == 9 ? std::array<uint8_t, 3>{0, 0, 1} : std::array<uint8_t, 3>{};
    EXPECT_EQ(dac[colour], expected) << colour;
  }
  EXPECT_EQ(dac[255], (std::array<uint8_t, 3>{63, 63, 63}));
  EXPECT_EQ(vga.sequencer(4), 0x06);
  EXPECT_EQ(vga.crtc(0x17), 0xE3);
}

TEST(TunnelRuns, ASecondShowStartsFromTheBeginning) {
  // Each run of the show makes its own part: nothing carries over.
  struct Run {
    uint64_t retraces;
    std::vector<uint8_t> last_page;
  };
  std::vector<Run> runs;
  for (int run = 0; run < 2; ++run) {
    intro::testing::PartHarness harness;
    harness.machine.bios().set_video_mode(0x13);
    const uint64_t before = harness.machine.vga().retraces();
    make_part(harness.context())->run();
    Run result{harness.machine.vga().retraces() - before, {}};
    for (int offset = 16000; offset < 32000; ++offset) {
      for (int plane = 0; plane < 4; ++plane)
        result.last_page.push_back(
            harness.machine.vga().plane_byte(plane, static_cast<uint16_t>(offset)));
    }
    runs.push_back(result);
  }
  EXPECT_EQ(runs[0].retraces, 462u);
  EXPECT_EQ(runs[1].retraces, 462u);
  EXPECT_EQ(runs[0].last_page, runs[1].last_page);
}

TEST_F(TunnelTest, ASecondEntryFadesOnUntilTheStepComesRound) {
  // The counters stay as the first entry left them: the 8-bit fade step goes
  // on from 63 and ends the second entry when it is 63 again, 256 frames on.
  Tunnel tunnel{context()};
  tunnel.run();
  watcher.start_addresses.clear();
  tunnel.run();
  EXPECT_EQ(watcher.start_addresses.size(), 255u);
  EXPECT_EQ(tunnel.fade_step(), Tunnel::kEndFadeStep);
  EXPECT_EQ(tunnel.frame_counter(), 462 + 255);
}

}  // namespace
}  // namespace intro::tunnel

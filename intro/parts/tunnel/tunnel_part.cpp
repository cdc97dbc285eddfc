/*
 * Flies a camera through a bending tube of rings kept in a circular set of slots. A frame first
 * replaces the oldest ring when one is due, then projects every ring into its own screen points,
 * blackens the far opening, paints quads between neighbouring rings and flips the page. start_up
 * must come first; then draw_frame and finish_frame alternate until the latter returns false.
 */
#include "intro/parts/tunnel/tunnel_part.h"

#include <algorithm>
#include <span>

#include "intro/data/trig_tables.h"
#include "intro/show/retrace_wait.h"

namespace intro::tunnel {

namespace {

constexpr int kFirstRings = kRingSlots;
constexpr int kFirstRingZ = -40;
constexpr int kRingSpacing = 10;
// The first rings sit this far left of where later rings are made.
constexpr int16_t kFirstRingShift = -8;
constexpr int kAngleAfterFirstRings = kFirstRings * kRingSpacing;
constexpr int kFramesPerRing = 2;
constexpr int kNewRingAhead = 60;  // beyond the camera
constexpr int kRingAngleStep = 10;
constexpr int kCameraAngleStep = 5;
constexpr int kCameraStep = 5;
constexpr int kEyeDistance = 48;
constexpr int kScaleX = 64;
constexpr int kScaleY = 32;
constexpr int kCentreX = kScreenWidth / 2;
constexpr int kCentreY = kScreenHeight / 2;
constexpr int kBandSize = kRingPoints;
constexpr int kFirstColourBase = kLastTubeColour - kBandSize + 1;
// The far opening: 30 rows of 16 whole bytes, from the row of the newest
// ring's top point and 7 bytes left of the byte it lies in.
constexpr int kTopPoint = 8;
constexpr int kOpeningRows = 30;
constexpr int kOpeningBytesLeft = 7;
constexpr int kOpeningBytes = 16;

int16_t wrap16(int value) { return static_cast<int16_t>(value); }

int slot_after(int slot) { return slot == kRingSlots - 1 ? 0 : slot + 1; }
int slot_before(int slot) { return slot == 0 ? kRingSlots - 1 : slot - 1; }

}  // namespace

Tunnel::Tunnel(const PartContext& context)
    : context_(context), pages_(context.machine), fill_(pages_, kTunnelLastRow, 0) {}

void Tunnel::run() {
  start_up();
  for (;;) {
    draw_frame();
    // The last frame ends here without a wait, so a first run of 463 frames waits 462 times.
    if (!finish_frame()) return;
    start_wait(context_.machine);
  }
}

void Tunnel::start_up() {
  pages_.switch_from_mode13();
  load_palette(context_.machine, tunnel_palette());
  for (int r = 0; r < kFirstRings; ++r) {
    make_ring(rings_[r], kRingSpacing * r, wrap16(kFirstRingZ + kRingSpacing * r), kFirstRingShift);
  }
  ring_angle_ = kAngleAfterFirstRings;
}

// The angle indexes the tables directly, so it must be 0 to 359. Shifting by 4 turns the table's
// peak of 2047 into a helix radius of 127.
void Tunnel::make_ring(Ring& ring, int angle, int16_t z, int16_t x_shift) {
  const int centre_x = cosine_table()[angle] >> 4;
  const int centre_y = sine_table()[angle] >> 4;
  for (int i = 0; i < kRingPoints; ++i) {
    ring[i].x = wrap16(kBaseRingX[i] + centre_x + x_shift);
    ring[i].y = wrap16(kBaseRingY[i] + centre_y);
    ring[i].z = z;
  }
}

void Tunnel::draw_frame() {
  if (--new_ring_countdown_ == 0) {
    previous_slot_ = newest_slot_;
    // The slot after the newest holds the oldest ring.
    newest_slot_ = slot_after(newest_slot_);
    make_ring(rings_[newest_slot_], ring_angle_, wrap16(camera_z_ + kNewRingAhead), 0);
    new_ring_countdown_ = kFramesPerRing;
    // One band back gives the new pair its colours while older pairs keep theirs: after 145 comes
    // 129, and the pair that began at 145 is now second. From 1, 1 - 16 is negative and the base
    // returns to 145.
    const int base = colour_base_ - kBandSize;
    colour_base_ = static_cast<uint8_t>(base < 0 ? kFirstColourBase : base);
    ring_angle_ = (ring_angle_ + kRingAngleStep) % 360;
  }
  camera_angle_ = (camera_angle_ + kCameraAngleStep) % 360;
  project();
  // Moved after projecting: a ring made at 5 + 60 = 65 is first divided by 65 + 48 - 5 = 108, and
  // 21 frames later by 3.
  camera_z_ = wrap16(camera_z_ + kCameraStep);
  clear_far_opening();
  for (const TubeQuad& quad : tube_quads()) fill_.fill(quad.corners, quad.colour);
  pages_.flip();
}

void Tunnel::project() {
  const int sway_x = cosine_table()[camera_angle_] >> 4;
  const int sway_y = sine_table()[camera_angle_] >> 4;
  for (Ring& ring : rings_) {
    for (RingPoint& point : ring) {
      // 16-bit differences and products, as the frame's arithmetic has them;
      // the divisor is 3 to 108 for every ring alive.
      const int depth = wrap16(point.z + kEyeDistance - camera_z_);
      const int x = wrap16(wrap16(point.x - sway_x) * kScaleX);
      const int y = wrap16(wrap16(point.y - sway_y) * kScaleY);
      // Division truncates towards zero: (-31 - 127) * 64 / 108 gives -93, so x is 67.
      point.screen = {wrap16(x / depth + kCentreX), wrap16(y / depth + kCentreY)};
    }
  }
}

void Tunnel::clear_far_opening() {
  const ScreenPoint top = rings_[newest_slot_][kTopPoint].screen;
  // Held to the page: the flight's fixed motion keeps the box well inside
  // the screen, so this only guards the page's neighbour.
  const int centre_byte = top.x >> 2;
  const int first_byte = std::max(centre_byte - kOpeningBytesLeft, 0);
  const int last_byte =
      std::min(centre_byte - kOpeningBytesLeft + kOpeningBytes - 1, kRowBytes - 1);
  const int first_row = std::max<int>(top.y, 0);
  const int last_row = std::min(top.y + kOpeningRows - 1, kTunnelLastRow);
  // Otherwise the byte count could go negative and turn huge as an unsigned length.
  if (first_byte > last_byte) return;
  const int bytes = last_byte - first_byte + 1;
  pages_.set_map_mask(kAllPlanes);
  pc::Vga& vga = context_.machine.vga();
  for (int row = first_row; row <= last_row; ++row) {
    const int start = pages_.back_page_offset() + kRowBytes * row + first_byte;
    vga.fill16(static_cast<uint16_t>(start), static_cast<uint32_t>(bytes / 2), 0);
    // fill16 counts words, leaving an odd last byte over.
    if (bytes % 2) vga.write8(static_cast<uint16_t>(start + bytes - 1), 0);
  }
}

// Goes from the farthest pair to the nearest, so that nearer quads paint over farther ones. Ten
// pairs of 16 quads use each colour from 1 to 160 once.
std::array<TubeQuad, kTubeQuads> Tunnel::tube_quads() const {
  std::array<TubeQuad, kTubeQuads> quads;
  auto quad = quads.begin();
  uint8_t colour = colour_base_;
  const auto add = [&](const RingPoint& a0, const RingPoint& a1, const RingPoint& b1,
                       const RingPoint& b0) {
    *quad++ = {{a0.screen, a1.screen, b1.screen, b0.screen}, colour};
    colour = colour == kLastTubeColour ? 1 : static_cast<uint8_t>(colour + 1);
  };
  int a = newest_slot_;
  int b = previous_slot_;
  for (int pair = 0; pair < kRingSlots - 1; ++pair) {
    const Ring& ring_a = rings_[a];
    const Ring& ring_b = rings_[b];
    for (int j = 0; j < kRingPoints - 1; ++j)
      add(ring_a[j], ring_a[j + 1], ring_b[j + 1], ring_b[j]);
    add(ring_a[0], ring_a[kRingPoints - 1], ring_b[kRingPoints - 1], ring_b[0]);
    a = slot_before(a);
    b = slot_before(b);
  }
  return quads;
}

// The final step returns before loading or counting, so the palette stays one step short.
bool Tunnel::finish_frame() {
  if (fading_) {
    ++fade_step_;
    if (fade_step_ == kEndFadeStep) return false;
    load_faded_palette(context_.machine, std::span(tunnel_palette()).first(kFadedBytes),
                       fade_step_);
  }
  // Checked after the fade, so the first step falls in the next frame.
  if (++frame_counter_ == kFadeStartFrame) fading_ = true;
  return true;
}

}  // namespace intro::tunnel

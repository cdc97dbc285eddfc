// The spiral tunnel, the fourth part of the show: a flight through a tube of
// flat blue quads whose centre line winds around the viewing axis. A ring of
// 16 points joins the far end every second frame and the one just passed is
// dropped; the view moves 5 units along the axis and 5 degrees around it per
// frame, the helix's own pitch. Every motion step is one frame, one vertical
// retrace. After 400 frames the palette fades over 62 more, and the part
// returns after frame 463 with the unchained layout, that frame in view and
// the faded palette.
#pragma once

#include <array>
#include <cstdint>

#include "intro/parts/common/quad_fill.h"
#include "intro/parts/common/unchained_pages.h"
#include "intro/parts/tunnel/tunnel.h"
#include "intro/parts/tunnel/tunnel_palette.h"
#include "intro/show/part.h"

namespace intro::tunnel {

inline constexpr int kRingPoints = 16;
inline constexpr int kRingSlots = 11;
inline constexpr int kTubeQuads = kRingPoints * (kRingSlots - 1);
inline constexpr uint8_t kLastTubeColour = 160;
inline constexpr int kTunnelLastRow = kScreenHeight - 1;

// A point of a ring: world position and the screen position of the latest
// projection.
struct RingPoint {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  ScreenPoint screen;
};
using Ring = std::array<RingPoint, kRingPoints>;

struct TubeQuad {
  std::array<ScreenPoint, 4> corners;
  uint8_t colour = 0;
};

// The circle that every ring is made from: radius 50, point 0 at the bottom
// of the screen, point 8 at the top.
inline constexpr std::array<int16_t, kRingPoints> kBaseRingX = {
    0, 19, 35, 46, 50, 46, 35, 19, 0, -19, -35, -46, -50, -46, -35, -19};
inline constexpr std::array<int16_t, kRingPoints> kBaseRingY = {
    50, 46, 35, 19, 0, -19, -35, -46, -50, -46, -35, -19, 0, 19, 35, 46};

class Tunnel final : public Part, public Frames {
 public:
  static constexpr uint16_t kFadeStartFrame = 400;
  // The part returns when the fade would reach this step.
  static constexpr uint8_t kEndFadeStep = 63;
  // Colours 0 to 169 fade.
  static constexpr int kFadedBytes = 510;

  explicit Tunnel(const PartContext& context);

  // The whole part. Its counters are not reset on entry: the part runs once
  // per program run (a second entry would go on fading from where the first
  // stopped, until the 8-bit fade step comes round to 63 again).
  void run() override;
  // The part keeps time by retraces and takes in no ticks.
  uint32_t ticks_seen() const override { return 0; }

  // The steps of the entry, for tests and measurements. Start-up: the
  // unchained layout, the palette, the first 11 rings.
  void start_up();
  void draw_frame() override;
  bool finish_frame() override;

  // The tube of the latest projection in drawing order, farthest ring pair
  // first.
  std::array<TubeQuad, kTubeQuads> tube_quads() const;

  const std::array<Ring, kRingSlots>& rings() const { return rings_; }
  int newest_slot() const { return newest_slot_; }
  int previous_slot() const { return previous_slot_; }
  int16_t camera_z() const { return camera_z_; }
  int ring_angle() const { return ring_angle_; }
  int camera_angle() const { return camera_angle_; }
  uint8_t colour_base() const { return colour_base_; }
  uint16_t frame_counter() const { return frame_counter_; }
  bool fading() const { return fading_; }
  uint8_t fade_step() const { return fade_step_; }
  UnchainedPages& pages() { return pages_; }
  const UnchainedPages& pages() const { return pages_; }

 private:
  void make_ring(Ring& ring, int angle, int16_t z, int16_t x_shift);
  void project();
  void clear_far_opening();

  PartContext context_;
  UnchainedPages pages_;
  QuadFill fill_;
  std::array<Ring, kRingSlots> rings_{};
  int newest_slot_ = kRingSlots - 1;
  int previous_slot_ = kRingSlots - 2;
  int16_t camera_z_ = 0;
  int ring_angle_ = 0;
  int camera_angle_ = 0;
  int new_ring_countdown_ = 2;
  uint8_t colour_base_ = kLastTubeColour - 15;
  uint16_t frame_counter_ = 0;
  bool fading_ = false;
  uint8_t fade_step_ = 0;
};

}  // namespace intro::tunnel

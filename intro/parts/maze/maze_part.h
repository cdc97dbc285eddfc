// The textured maze fly-through, the second part of the show: the view
// window opens from a slit over the city's closing bar, the camera follows
// the flight script one entry per music tick with a bounce from frame to
// frame, then rises above the walls and flies off.
#pragma once

#include <cstdint>
#include <optional>

#include "intro/parts/common/unchained_pages.h"
#include "intro/parts/maze/maze_renderer.h"
#include "intro/show/part.h"

namespace intro::maze {

inline constexpr int kRiseFrames = 30;
inline constexpr int kFlyOffFrames = 31;
inline constexpr int16_t kRisePerFrame = 4;
inline constexpr int16_t kFlyOffPerFrame = 240;  // eighths of a unit
inline constexpr uint8_t kCurtainColour = 4;

class Maze final : public Part {
 public:
  explicit Maze(const PartContext& context);
  void run() override;

  // The tick routine the players call through the tick hook: one entry on,
  // until the end mark.
  void tick();

  uint16_t script_index() const { return script_index_; }
  // Ticks that moved the flight on: the script index reached.
  uint32_t ticks_seen() const override { return script_index_; }
  // Frames drawn so far (all, and those of the flight before the end
  // sequence), and the script entry and window of the latest.
  uint32_t frames() const { return frames_; }
  uint32_t flight_frames() const { return flight_frames_; }
  uint16_t frame_entry() const { return frame_entry_; }
  const ViewWindow& window() const { return window_; }
  int16_t bounce() const { return camera_.bounce; }
  // The segments of the two blocks (freed once the part has returned).
  uint16_t step_segment() const { return step_segment_; }
  uint16_t count_segment() const { return count_segment_; }

 private:
  void start_up();
  uint16_t allocate_block();
  void finish_frame();
  void open_curtain();
  void end_sequence();

  PartContext context_;
  UnchainedPages pages_;
  Texels picture1_;
  Texels picture2_;
  uint16_t step_segment_ = 0;
  uint16_t count_segment_ = 0;
  std::optional<ScalingTables> tables_;
  std::optional<MazeRenderer> renderer_;
  ViewWindow window_;
  Camera camera_;
  uint16_t bounce_phase_ = 0;
  uint16_t script_index_ = 0;
  uint16_t frame_entry_ = 0;
  uint32_t frames_ = 0;
  uint32_t flight_frames_ = 0;
};

}  // namespace intro::maze

/*
 * Builds the maze in two forms: the whole part, and single frames on a machine that is switched to
 * the unchained layout here. For single frames the caller supplies the camera, bounce included.
 * bounce_step gives that bounce from a phase, along with the phase to pass in for the following
 * frame.
 */
#include "intro/parts/maze/maze.h"

#include <vector>

#include "intro/data/maze_data.h"
#include "intro/data/trig_tables.h"
#include "intro/parts/maze/maze_part.h"
#include "intro/parts/maze/maze_renderer.h"

namespace intro::maze {

namespace {

constexpr int kBouncePhaseStep = 30;
constexpr int kPhaseWrap = 358;

class MazeFrames final : public Frames {
 public:
  explicit MazeFrames(pc::Machine& machine)
      : pages_(machine),
        steps_(kScalingBlockBytes),
        counts_(kScalingBlockBytes),
        tables_(steps_.data(), counts_.data()),
        picture1_(texels_of(maze_picture_block(1))),
        picture2_(texels_of(maze_picture_block(2))),
        renderer_(pages_, maze_layout(), tables_, picture1_, picture2_) {
    machine.bios().set_video_mode(0x13);
    pages_.switch_from_mode13();
    tables_.build();
  }

  void show(const Camera& camera) override {
    renderer_.draw_frame(camera, kOpenWindow);
    pages_.flip();
  }

 private:
  UnchainedPages pages_;
  // Both blocks stay declared ahead of tables_, which keeps pointers into them.
  std::vector<uint8_t> steps_;
  std::vector<uint8_t> counts_;
  ScalingTables tables_;
  Texels picture1_;
  Texels picture2_;
  MazeRenderer renderer_;
};

}  // namespace

Bounce bounce_step(uint16_t phase) {
  int s = phase + 180;
  if (s >= kPhaseWrap) s -= kPhaseWrap;
  // Phase 0 reads entry 90; phase 180 wraps to 2 and reads entry 1.
  const auto bounce = static_cast<int16_t>((sine_table()[s / 2] >> 7) - 20);
  int next = phase + kBouncePhaseStep;
  // From 0 the phases go up to 330, then back to 0: twelve frames a cycle.
  if (next >= kPhaseWrap) next = 0;
  return {bounce, static_cast<uint16_t>(next)};
}

std::unique_ptr<Part> make_part(const PartContext& context) {
  return std::make_unique<Maze>(context);
}

std::unique_ptr<Frames> make_frames(pc::Machine& machine) {
  return std::make_unique<MazeFrames>(machine);
}

}  // namespace intro::maze

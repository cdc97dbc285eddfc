/*
 * Flies the camera through the maze at the pace of the ticks while drawing as many frames as the
 * machine manages. tick() moves the script index, and run() samples it once a frame, draws, widens
 * the window and flips. At the end mark a closing sequence counted in frames takes over, then the
 * hook and the memory blocks are released. run() sets no graphics mode of its own, so the
 * unchained layout must already be up.
 */
#include "intro/parts/maze/maze_part.h"

#include "intro/data/maze_data.h"
#include "intro/parts/common/palette.h"
#include "intro/show/retrace_wait.h"

namespace intro::maze {

namespace {
constexpr int16_t kCurtainEndLeft = 8;
constexpr int16_t kCurtainStopLeft = 10;  // the curtain steps while L is at least this
}  // namespace

Maze::Maze(const PartContext& context)
    : context_(context),
      pages_(context.machine),
      picture1_(texels_of(maze_picture_block(1))),
      picture2_(texels_of(maze_picture_block(2))) {}

// The index stops on the end mark, so late ticks cannot run past the script. Two ticks within one
// frame skip an entry; with none, the same entry is drawn again.
void Maze::tick() {
  if (maze_script().y_offset[script_index_] != kMazeScriptEnd) ++script_index_;
}

void Maze::run() {
  start_up();
  const MazeScript& script = maze_script();
  for (;;) {
    // One reading of the index serves the loop test and the whole frame.
    const uint16_t entry = script_index_;
    if (script.y_offset[entry] == kMazeScriptEnd) break;
    frame_entry_ = entry;
    camera_.y_offset = script.y_offset[entry];
    camera_.x_offset = script.x_offset[entry];
    camera_.heading = script.heading[entry];
    // The bounce advances by frames, not ticks, so it goes on even when the script entry repeats.
    const Bounce bounce = bounce_step(bounce_phase_);
    camera_.bounce = bounce.bounce;
    bounce_phase_ = bounce.next_phase;
    renderer_->draw_frame(camera_, window_);
    // Pending keys are read and thrown away; no key changes the part.
    context_.machine.dos().flush_and_read_key();
    context_.machine.in8(0x60);
    open_curtain();
    ++flight_frames_;
    finish_frame();
  }
  end_sequence();
  context_.hooks.remove();
  pc::Dos& dos = context_.machine.dos();
  // The renderer refers to the tables and the tables point into the DOS blocks, so they go in this
  // order before the memory is freed.
  renderer_.reset();
  tables_.reset();
  dos.free(count_segment_);
  dos.free(step_segment_);
}

void Maze::start_up() {
  pc::Machine& machine = context_.machine;
  context_.hooks.install(pc::member_routine<&Maze::tick>(this));
  step_segment_ = allocate_block();
  count_segment_ = allocate_block();
  tables_.emplace(machine.memory().at(step_segment_), machine.memory().at(count_segment_));
  tables_->build();
  load_palette(machine, maze_picture_block(2).subspan(kMazePicturePaletteAt, kPaletteBytes));
  // The renderer's constructor sums up the table entries, so the tables must be built by now.
  renderer_.emplace(pages_, maze_layout(), *tables_, picture1_, picture2_);
  // Ticks that came during the start-up are dropped.
  script_index_ = 0;
}

uint16_t Maze::allocate_block() {
  const pc::DosResult block = context_.machine.dos().allocate(kScalingBlockParagraphs);
  if (!block.ok()) {
    // The program cannot go on: text mode, then the failure exit.
    context_.machine.bios().set_video_mode(0x03);
    context_.failure.fail();
  }
  return static_cast<uint16_t>(block.value);
}

void Maze::open_curtain() {
  if (window_.left < kCurtainStopLeft) return;
  window_.left = static_cast<int16_t>(window_.left - 2);
  window_.right = static_cast<int16_t>(window_.right + 2);
  // Width counts four byte columns, two on each side, so it grows by 1.
  window_.width = static_cast<int16_t>(window_.width + 1);
  // The last step leaves the bars black.
  const uint8_t colour = window_.left == kCurtainEndLeft ? 0 : kCurtainColour;
  // Drawing walls leaves a single plane selected; the bars need all four.
  pages_.set_map_mask(kAllPlanes);
  pc::Vga& vga = context_.machine.vga();
  const uint16_t base = pages_.back_page_offset();
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
    for (const int16_t column : {window_.left, window_.right})
      vga.write8(static_cast<uint16_t>(base + kRowBytes * row + column), colour);
  }
}

void Maze::finish_frame() {
  ++frames_;
  pages_.flip();
  start_wait(context_.machine);
}

// Starts from the last flight camera: 30 frames lift it by 120 in all, then 31 frames move it 30
// units each, 930 in total.
void Maze::end_sequence() {
  for (int frame = 0; frame < kRiseFrames; ++frame) {
    camera_.bounce = static_cast<int16_t>(camera_.bounce + kRisePerFrame);
    renderer_->draw_frame(camera_, window_);
    finish_frame();
  }
  for (int frame = 0; frame < kFlyOffFrames; ++frame) {
    camera_.x_offset = static_cast<int16_t>(camera_.x_offset - kFlyOffPerFrame);
    renderer_->draw_frame(camera_, window_);
    finish_frame();
  }
}

}  // namespace intro::maze

/*
 * Flies the city along its stored path, then closes the shutter. The hooks call tick(), which
 * advances the step counter; run() reads it once per frame, so ticks set the speed and slow
 * drawing skips steps. Without ticks run() stays on step 0 and does not return.
 */
#include "intro/parts/city/city_part.h"

#include "intro/show/retrace_wait.h"

namespace intro::city {

namespace {
constexpr uint8_t kLineColour = 1;
constexpr int kTopLineRow = 23;
constexpr int kBottomLineRow = 175;
constexpr int kMeetingRow = 99;
constexpr int kBarFirstByte = 39;  // pixels 156 to 163
}  // namespace

void set_up_pages(UnchainedPages& pages) {
  pages.machine().bios().set_video_mode(0x13);
  pages.switch_from_mode13();
  for (int page = 0; page < 2; ++page) {
    pages.fill_rows(page, kTopLineRow, kTopLineRow, kLineColour);
    pages.fill_rows(page, kBottomLineRow, kBottomLineRow, kLineColour);
  }
}

City::City(const PartContext& context)
    : context_(context),
      pages_(context.machine),
      renderer_(pages_, city_scene().points, city_scene().faces) {}

void City::tick() {
  // Holding at kPathEnd lets run() find the end however many ticks pass in one frame, and ticks
  // during the shutter change nothing.
  if (step_counter_ != kPathEnd) ++step_counter_;
}

void City::run() {
  start_up();
  const CityPath& path = city_path();
  for (;;) {
    // One reading of the counter serves the loop test and the whole frame:
    // a second reading for the path could already find the end value, one
    // past the last entry of the tables.
    const uint16_t step = step_counter_;
    if (step == kPathEnd) break;
    frame_step_ = step;
    renderer_.draw_frame(
        {path.translation_x[step], path.translation_z[step], path.heading[step], path.tilt[step]});
    pages_.flip();
    start_wait(context_.machine);
  }
  close_shutter();
  context_.hooks.remove();
}

void City::start_up() {
  context_.hooks.install(pc::member_routine<&City::tick>(this));
  set_up_pages(pages_);
  pages_.flip();
  // Drops any ticks counted since the install above, so the flight starts at step 0.
  step_counter_ = 0;
}

void City::close_shutter() {
  pc::Machine& machine = context_.machine;
  // Back page 0 means page 1 is in view, so one more flip is needed.
  if (pages_.back_page() == 0) pages_.flip();
  // Page 0 is in view from here on and takes all the drawing.
  pages_.fill_rows(1, 0, kScreenHeight - 1, 0);
  // The last pass, i = 75, draws both lines on row 99: 23 + 1 + 75 and 175 - 1 - 75.
  for (int i = 0; i <= kMeetingRow - kTopLineRow - 1; ++i) {
    pages_.fill_rows(0, kTopLineRow + i, kTopLineRow + i, 0);
    pages_.fill_rows(0, kTopLineRow + 1 + i, kTopLineRow + 1 + i, kLineColour);
    pages_.fill_rows(0, kBottomLineRow - i, kBottomLineRow - i, 0);
    pages_.fill_rows(0, kBottomLineRow - 1 - i, kBottomLineRow - 1 - i, kLineColour);
    start_wait(machine);
  }
  pages_.set_map_mask(kAllPlanes);
  pc::Vga& vga = machine.vga();
  const auto byte_at = [](int row, int byte) {
    return static_cast<uint16_t>(kRowBytes * row + byte);
  };
  // With all planes selected a byte covers four pixels; bytes 39 and 40 are left standing.
  for (int j = 0; j < kBarFirstByte; ++j) {
    vga.write8(byte_at(kMeetingRow, j), 0);
    vga.write8(byte_at(kMeetingRow, kRowBytes - 1 - j), 0);
    start_wait(machine);
  }
  // k = 74 ends the bar at rows 25 and 173.
  for (int k = 0; k <= 74; ++k) {
    for (const int row : {kMeetingRow - k, kMeetingRow + k}) {
      vga.write8(byte_at(row, kBarFirstByte), kLineColour);
      vga.write8(byte_at(row, kBarFirstByte + 1), kLineColour);
    }
    start_wait(machine);
  }
}

}  // namespace intro::city

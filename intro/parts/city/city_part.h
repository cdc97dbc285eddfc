// The city fly-through, the first part of the show: a letterboxed flight
// through flat-shaded buildings along the stored path, one path step per
// music tick, ending in the closing shutter that leaves an 8-pixel bar on
// page 0 for the maze part.
#pragma once

#include <cstdint>

#include "intro/parts/city/city_renderer.h"
#include "intro/parts/common/unchained_pages.h"
#include "intro/show/part.h"

namespace intro::city {

// Mode 13h, then the unchained layout with the viewport's frame lines (rows
// 23 and 175) on both pages.
void set_up_pages(UnchainedPages& pages);

class City final : public Part {
 public:
  static constexpr uint16_t kPathEnd = kCityPathSteps;

  explicit City(const PartContext& context);
  void run() override;

  // The tick routine the players call through the tick hook: one step on,
  // until the end of the path.
  void tick();

  uint16_t step_counter() const { return step_counter_; }
  // Ticks that moved the flight on: the step counter.
  uint32_t ticks_seen() const override { return step_counter_; }
  // The path step that the latest frame shows.
  uint16_t frame_step() const { return frame_step_; }

 private:
  void start_up();
  void close_shutter();

  PartContext context_;
  UnchainedPages pages_;
  CityRenderer renderer_;
  uint16_t step_counter_ = 0;
  uint16_t frame_step_ = 0;
};

}  // namespace intro::city

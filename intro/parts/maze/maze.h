#pragma once

#include "intro/driver/part_context.h"

namespace intro {

class Maze {
 public:
  explicit Maze(const PartContext& context) : context_(context) {}
  // The part's entry: returns when the part is finished.
  void run();
  // Ticks the part has taken from the players.
  uint32_t ticks_seen() const { return 0; }

 private:
  PartContext context_;
};

}  // namespace intro

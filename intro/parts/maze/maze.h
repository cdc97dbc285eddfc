#pragma once

#include "intro/driver/part_context.h"

namespace intro {

class Maze {
 public:
  explicit Maze(const PartContext& context) : context_(context) {}
  // The part's entry: returns when the part is finished.
  void run();

 private:
  PartContext context_;
};

}  // namespace intro

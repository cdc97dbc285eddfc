#include "intro/parts/maze/maze.h"

namespace intro::maze {

namespace {

// Not drawn yet: the entry returns at once.
class Maze final : public Part {
 public:
  void run() override {}
  uint32_t ticks_seen() const override { return 0; }
};

}  // namespace

std::unique_ptr<Part> make_part(const PartContext&) { return std::make_unique<Maze>(); }

}  // namespace intro::maze

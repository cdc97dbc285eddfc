#include "intro/parts/maze/maze.h"

namespace intro {

// Not drawn yet: the entry returns at once.
void Maze::run() {}

}  // namespace intro

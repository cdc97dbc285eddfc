// The textured maze fly-through, the second part of the show.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::maze {

std::unique_ptr<Part> make_part(const PartContext& context);

}  // namespace intro::maze

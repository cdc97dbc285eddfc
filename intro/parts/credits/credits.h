// The credits scroller, the last part of the show.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::credits {

std::unique_ptr<Part> make_part(const PartContext& context);

}  // namespace intro::credits

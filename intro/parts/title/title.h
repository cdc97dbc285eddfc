// The title reveal over the starfield, the third part of the show.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::title {

std::unique_ptr<Part> make_part(const PartContext& context);

}  // namespace intro::title

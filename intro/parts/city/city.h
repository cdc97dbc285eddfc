// The city fly-through, the first part of the show.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::city {

std::unique_ptr<Part> make_part(const PartContext& context);

}  // namespace intro::city

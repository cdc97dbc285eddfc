// The spiral tunnel, the fourth part of the show.
#pragma once

#include <memory>

#include "intro/show/part.h"

namespace intro::tunnel {

std::unique_ptr<Part> make_part(const PartContext& context);

}  // namespace intro::tunnel

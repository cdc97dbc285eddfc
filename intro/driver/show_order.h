// The show: the visual parts in the order the driver plays them.
#pragma once

#include <span>
#include <string_view>

#include "intro/show/part.h"

namespace intro {

struct ShowEntry {
  std::string_view name;  // as the show trace reports it
  PartFactory make;
  // Vertical retraces the driver waits before the part starts.
  int pause_retraces_before = 0;
};

std::span<const ShowEntry> show_order();

}  // namespace intro

// The six stored screen images as crunched screens. The bytes are generated
// by appgen/tools/screen_cruncher from appgen/tools/screens/*.txt; edit those
// and regenerate rather than editing the bytes.
#pragma once

#include <cstdint>
#include <span>

#include "appgen/images/screens.h"

namespace appgen {

std::span<const uint8_t> stored_screen_image(StoredScreen screen);

}  // namespace appgen

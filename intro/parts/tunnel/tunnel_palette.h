// The tunnel's palette, loaded whole at start-up: ten blue bands of 16
// entries (colours 1 to 160) that shade the tube around its circumference and
// grow dim and bright again from band to band; black elsewhere, except white
// colour 255.
#pragma once

#include <cstdint>

#include "intro/parts/common/palette.h"

namespace intro::tunnel {

const Palette& tunnel_palette();

}  // namespace intro::tunnel

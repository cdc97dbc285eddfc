/*
 * Sends colours to the DAC as port writes: the index once, then the components in order.
 */
#include "intro/parts/common/palette.h"

namespace intro {

namespace {
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
}  // namespace

void load_palette(pc::Machine& machine, std::span<const uint8_t> rgb, uint8_t first) {
  machine.out8(kDacWriteIndex, first);
  for (const uint8_t component : rgb) machine.out8(kDacData, component);
}

void load_faded_palette(pc::Machine& machine, std::span<const uint8_t> rgb, uint8_t step) {
  machine.out8(kDacWriteIndex, 0);
  // The comparison keeps the unsigned result from wrapping: with step 62, 63 gives 1 and 61 gives
  // 0.
  for (const uint8_t component : rgb)
    machine.out8(kDacData, component > step ? static_cast<uint8_t>(component - step) : 0);
}

}  // namespace intro

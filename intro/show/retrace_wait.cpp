/*
 * Each wait is a pair of busy loops on one status bit: the first runs out any phase already under
 * way, so the second ends on a fresh edge.
 */
#include "intro/show/retrace_wait.h"

#include <cstdint>

namespace intro {

namespace {
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
}  // namespace

void start_wait(pc::Machine& machine) {
  while (machine.in8(kInputStatus) & kVerticalRetrace) {
  }
  while (!(machine.in8(kInputStatus) & kVerticalRetrace)) {
  }
}

void end_wait(pc::Machine& machine) {
  while (!(machine.in8(kInputStatus) & kVerticalRetrace)) {
  }
  while (machine.in8(kInputStatus) & kVerticalRetrace) {
  }
}

}  // namespace intro

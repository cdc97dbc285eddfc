#include "intro/parts/credits/credits.h"

namespace intro::credits {

namespace {

// Not drawn yet: the entry returns at once.
class Credits final : public Part {
 public:
  void run() override {}
  uint32_t ticks_seen() const override { return 0; }
};

}  // namespace

std::unique_ptr<Part> make_part(const PartContext&) { return std::make_unique<Credits>(); }

}  // namespace intro::credits

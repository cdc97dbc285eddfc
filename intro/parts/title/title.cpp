#include "intro/parts/title/title.h"

namespace intro::title {

namespace {

// Not drawn yet: the entry returns at once.
class Title final : public Part {
 public:
  void run() override {}
  uint32_t ticks_seen() const override { return 0; }
};

}  // namespace

std::unique_ptr<Part> make_part(const PartContext&) { return std::make_unique<Title>(); }

}  // namespace intro::title

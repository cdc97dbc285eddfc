#include "intro/parts/tunnel/tunnel.h"

namespace intro::tunnel {

namespace {

// Not drawn yet: the entry returns at once.
class Tunnel final : public Part {
 public:
  void run() override {}
  uint32_t ticks_seen() const override { return 0; }
};

}  // namespace

std::unique_ptr<Part> make_part(const PartContext&) { return std::make_unique<Tunnel>(); }

}  // namespace intro::tunnel

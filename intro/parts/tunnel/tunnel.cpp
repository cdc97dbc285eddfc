/*
 * Builds the tunnel both ways: as a part to run whole, and as frames handed over already started
 * up.
 */
#include "intro/parts/tunnel/tunnel.h"

#include "intro/parts/tunnel/tunnel_part.h"

namespace intro::tunnel {

std::unique_ptr<Part> make_part(const PartContext& context) {
  return std::make_unique<Tunnel>(context);
}

std::unique_ptr<Frames> make_frames(const PartContext& context) {
  auto tunnel = std::make_unique<Tunnel>(context);
  tunnel->start_up();
  return tunnel;
}

}  // namespace intro::tunnel

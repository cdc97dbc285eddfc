#include "intro/parts/tunnel/tunnel.h"

namespace intro {

// Not drawn yet: the entry returns at once.
void Tunnel::run() {}

}  // namespace intro

#include "intro/music/gus_player.h"

namespace intro {

// Not playing yet: the player neither loads nor ticks.
void GusPlayer::gus_start() {}
void GusPlayer::gus_stop() {}

}  // namespace intro

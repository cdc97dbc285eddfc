#include "intro/music/sb_player.h"

namespace intro {

// Not playing yet: the player neither loads nor ticks.
void SbPlayer::sb_load(const char* file_name) { (void)file_name; }
void SbPlayer::sb_detect() {}
void SbPlayer::sb_start() {}
void SbPlayer::sb_stop() {}

}  // namespace intro

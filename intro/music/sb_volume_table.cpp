/*
 * Gives the mixer's stored volume table as a view of fixed size.
 */
#include "intro/music/sb_volume_table.h"

#include "embedded/sb_volume_table_data.h"

namespace intro {

std::span<const uint8_t, kSbVolumeRows * kSbVolumeRowBytes> sb_volume_table() {
  return intro_data::sb_volume_table_data;
}

}  // namespace intro

// The Sound Blaster mixer's volume table, stored data: 65 rows (volume 0 to
// 64) of 256 bytes, entry(v, s) = trunc((s - 128) x v / 64) + 128. Row 0 is
// all 80h and row 64 the identity.
#pragma once

#include <cstdint>
#include <span>

namespace intro {

inline constexpr int kSbVolumeRows = 65;
inline constexpr int kSbVolumeRowBytes = 256;

std::span<const uint8_t, kSbVolumeRows * kSbVolumeRowBytes> sb_volume_table();

// The row for volume 0 to 64.
inline const uint8_t* sb_volume_row(uint8_t volume) {
  return sb_volume_table().data() + static_cast<int>(volume) * kSbVolumeRowBytes;
}

}  // namespace intro

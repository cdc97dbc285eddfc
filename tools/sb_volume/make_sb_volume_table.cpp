// Writes the Sound Blaster mixer's volume table: 65 rows (volume 0 to 64) of
// 256 unsigned bytes (a sample byte 0 to 255), entry(v, s) =
// trunc((s - 128) x v / 64) + 128 with truncation toward zero. Row 0 is all
// 80h, row 64 the identity. Usage: make_sb_volume_table OUTPUT
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/tool_files/tool_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sb_volume_table OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  for (int volume = 0; volume <= 64; ++volume) {
    for (int sample = 0; sample <= 255; ++sample) {
      // Integer division truncates toward zero, as the table wants.
      bytes.push_back(static_cast<uint8_t>((sample - 128) * volume / 64 + 128));
    }
  }
  return tool_files::write_bytes("make_sb_volume_table", argv[1], bytes) ? 0 : 1;
}

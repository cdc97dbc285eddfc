/*
 * Converts the song image the program carries into standard module bytes in memory, then hands
 * write_output_file a callback that writes them.
 */
#include "frontend/cli/module_export.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/session/output_file.h"
#include "intro/data/song_module.h"
#include "intro/music/standard_module.h"

namespace frontend {

int export_song_module(const std::filesystem::path& file, std::ostream& err) {
  const std::vector<uint8_t> module = intro::export_standard_module(intro::song_module_image());
  std::string error;
  const bool written = write_output_file(
      file,
      [&module](std::FILE* out, std::string&) {
        // A short count is a failure too: 1000 of 1084 bytes written gives false, not a partial
        // success.
        return std::fwrite(module.data(), 1, module.size(), out) == module.size();
      },
      error);
  if (written) return 0;
  err << "intro: cannot write the module to " << file.string() << "\n";
  return 1;
}

}  // namespace frontend

#include "frontend/module_export.h"

#include <fstream>
#include <ostream>
#include <system_error>
#include <vector>

#include "intro/data/song_module.h"
#include "intro/music/standard_module.h"

namespace frontend {

int export_song_module(const std::filesystem::path& file, std::ostream& err) {
  const std::vector<uint8_t> module = intro::export_standard_module(intro::song_module_image());
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(module.data()),
                static_cast<std::streamsize>(module.size()));
      out.close();
      if (out) return 0;
    }
  }
  err << "intro: cannot write the module to " << file.string() << "\n";
  std::error_code ignored;
  // Only a partial file of ours goes; a device or a directory in the way stays.
  if (std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
  return 1;
}

}  // namespace frontend

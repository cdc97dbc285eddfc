// The page takes no PNG shots (the browser build has no PNG library); the
// canvas is the picture, and the page's own snapshots read it.
#include "frontend/png_writer.h"

namespace frontend {

bool write_png(const std::filesystem::path& file, const Frame&, std::string& error) {
  error = "PNG shots are not written in the browser: " + file.string();
  return false;
}

}  // namespace frontend

/*
 * Reserves the first free numbered name by creating an empty file exclusively, then has write_png
 * fill it. Since creation itself is the test for a free name, two runs sharing a folder cannot
 * pick the same one. Each call searches again from 1, so gaps left by deleted files are filled.
 */
#include "frontend/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

#include "frontend/png_writer.h"

namespace frontend {

namespace {
constexpr int kMostScreenshots = 9999;
}  // namespace

std::optional<std::filesystem::path> save_screenshot(const Frame& frame,
                                                     const std::filesystem::path& folder,
                                                     std::ostream& errors) {
  for (int number = 1; number <= kMostScreenshots; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "intro-%04d.png", number);
    const std::filesystem::path file = folder / name;
    // Made here and now, so no other program's file of the name is written.
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    // Only a taken name leads on to the next number; another error, such as a missing folder, ends
    // the search at once.
    if (made < 0 && errno == EEXIST) continue;
    if (made < 0) {
      errors << "intro: cannot save the screenshot " << file.string() << ": "
             << std::strerror(errno) << "\n";
      return std::nullopt;
    }
    ::close(made);
    std::string error;
    if (!write_png(file, frame, error)) {
      errors << "intro: cannot save the screenshot " << file.string() << ": " << error << "\n";
      std::error_code ignored;
      // If write_png could not even open the file, the empty one made above is still there.
      std::filesystem::remove(file, ignored);
      return std::nullopt;
    }
    return file;
  }
  errors << "intro: cannot save a screenshot: intro-0001.png to intro-9999.png all exist in "
         << folder.string() << "\n";
  return std::nullopt;
}

}  // namespace frontend

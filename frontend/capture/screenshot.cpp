/*
 * Saves a frame under the lowest free number by trying to create each file in turn, so finding a
 * name and claiming it are one step.
 */
#include "frontend/capture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>

#include "frontend/capture/png_writer.h"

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
    OutputFile out(file, OutputMode::kCreateNew);
    // Only a taken name moves on to the next number. Another open failure, such as a missing
    // folder, goes on to write_png, which fails and supplies the reason for the message.
    if (!out.is_open() && out.open_error() == EEXIST) continue;
    std::string error;
    if (!write_png(out, frame, error)) {
      errors << "intro: cannot save the screenshot " << file.string() << ": " << error << "\n";
      return std::nullopt;
    }
    return file;
  }
  errors << "intro: cannot save a screenshot: intro-0001.png to intro-9999.png all exist in "
         << folder.string() << "\n";
  return std::nullopt;
}

}  // namespace frontend

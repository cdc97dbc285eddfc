// Scratch space for appgen's tests: a private directory of its own under
// $TMPDIR (under /tmp when TMPDIR is unset or empty), made with mkdtemp
// (mode 0700, a fresh name for every object, so tests running at once never
// meet) and removed with everything in it when the object goes, whichever way
// the test ends, a failed assertion included.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace appgen::testing {

// Where scratch directories are made.
inline std::filesystem::path scratch_root() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? std::filesystem::path(tmpdir)
                                              : std::filesystem::path("/tmp");
}

class ScratchDirectory {
 public:
  // `label` starts the directory's name, to tell whose it is.
  explicit ScratchDirectory(std::string_view label = "appgen") {
    std::string pattern = (scratch_root() / ("qvn-" + std::string(label) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory " + pattern + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `directory` the current directory for the object's lifetime, then
// returns to the one before. Declare it after the ScratchDirectory it enters,
// so that it leaves before the directory is removed.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace appgen::testing

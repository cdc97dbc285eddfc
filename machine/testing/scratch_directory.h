// A scratch directory for a test, a benchmark or a fuzz target: made fresh
// under $TMPDIR (or /tmp) by mkdtemp, so with mode 0700 and a name no other
// process holds (builds that run their tests at once never share one), and
// removed with everything in it when the object goes, also when an assertion
// ends the test half way.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace pc::testing {

class ScratchDirectory {
 public:
  // `prefix` starts the directory's name, so that one left behind by a
  // killed process says whose it was.
  explicit ScratchDirectory(std::string_view prefix = "qvn") {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path parent = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    std::string pattern = (parent / (std::string(prefix) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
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
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `bytes` as the file `name` here, replacing one of that name;
  // whether every byte was written.
  bool write_file(std::string_view name, std::span<const uint8_t> bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace pc::testing

// The emulated DOS's directory for one run: a fresh directory under $TMPDIR
// (or /tmp), made by mkdtemp with mode 0700. The program's scratch file goes
// there instead of the user's current directory, so nothing of the user's is
// read, overwritten, followed or deleted, and runs started at once never
// meet. The directory and what it holds go with the object.
#pragma once

#include <filesystem>

#include "frontend/session/abrupt_end.h"

namespace frontend {

class PrivateDirectory {
 public:
  // Throws std::system_error when no directory can be made.
  PrivateDirectory();
  ~PrivateDirectory() { remove(); }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the directory with what it holds (once; later calls do nothing).
  void remove() noexcept;

 private:
  std::filesystem::path path_;
  AbruptEndCleanup abrupt_end_{[this] { remove(); }};
};

}  // namespace frontend

/*
 * Makes a uniquely named directory for the object's lifetime and removes it with its contents; an
 * empty path_ marks it as gone.
 */
#include "frontend/session/private_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace frontend {

PrivateDirectory::PrivateDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::filesystem::path parent = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string pattern = (parent / "intro-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot make a private directory under " + parent.string());
  }
  path_ = pattern;
}

void PrivateDirectory::remove() noexcept {
  if (path_.empty()) return;
  // remove_all removes links, never what they point at.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  // Cleared even if the removal failed, so it is not tried again.
  path_.clear();
}

}  // namespace frontend

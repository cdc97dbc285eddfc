#include "appgen/console/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace appgen {
namespace {

bool is_disk_full(int error_number) {
  return error_number == ENOSPC || error_number == EDQUOT || error_number == EFBIG;
}

}  // namespace

int dos_error_from_errno(int error_number) {
  if (is_disk_full(error_number)) return kDiskWriteError;
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return kDosAccessDenied;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    default: return kDosGeneralFailure;
  }
}

DrivePath resolve_drive_path(std::string_view path) {
  DrivePath resolved;
  int depth = 0;
  std::string_view name;
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find_first_of("\\/", start), path.size());
    name = path.substr(start, end - start);
    if (end == path.size()) break;
    start = end + 1;
    if (name == "..") {
      if (depth == 0) {
        resolved.error = kDosPathNotFound;
        return resolved;
      }
      --depth;
      resolved.steps.emplace_back(name);
    } else if (!name.empty() && name != ".") {
      ++depth;
      resolved.steps.emplace_back(name);
    }
  }
  // The last name is the file's: a path that ends in a separator names
  // none, and "." or ".." a directory.
  if (name.empty() || (name == ".." && depth == 0)) {
    resolved.error = kDosPathNotFound;
    resolved.steps.clear();
  } else if (name == "..") {
    resolved.steps.emplace_back(name);
  } else if (name != ".") {
    resolved.file = name;
  }
  return resolved;
}

namespace {

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int value) : value_(value) {}
  ~Descriptor() {
    if (value_ >= 0) ::close(value_);
  }
  Descriptor(Descriptor&& other) noexcept : value_(std::exchange(other.value_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return value_; }

 private:
  int value_;
};

}  // namespace

int HostFileSystem::create(const std::string& path, int& handle) {
  const DrivePath resolved = resolve_drive_path(path);
  if (resolved.error != kIoOk) return resolved.error;
  // The directories walked so far, the root first: ".." goes back to the
  // one before, never to the host's parent of a directory.
  std::vector<Descriptor> walked;
  walked.emplace_back(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (walked.back().get() < 0) return dos_error_from_errno(errno);
  for (const std::string& step : resolved.steps) {
    if (step == "..") {
      walked.pop_back();
      continue;
    }
    // O_NOFOLLOW with O_DIRECTORY: a symbolic link is no directory (ENOTDIR).
    walked.emplace_back(
        ::openat(walked.back().get(), step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (walked.back().get() < 0) return dos_error_from_errno(errno);
  }
  if (resolved.file.empty()) return kDosAccessDenied;
  const int descriptor = ::openat(walked.back().get(), resolved.file.c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A symbolic link where the file goes is a file that cannot be written.
  if (descriptor < 0) return errno == ELOOP ? kDosAccessDenied : dos_error_from_errno(errno);
  handle = descriptor;
  return kIoOk;
}

int HostFileSystem::write(int handle, std::span<const uint8_t> bytes, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(handle, bytes.data() + written, bytes.size() - written);
    if (put > 0) {
      written += static_cast<size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put == 0 || is_disk_full(errno)) {
      // A full disk takes what fits and says how much that was.
      return kIoOk;
    } else {
      return dos_error_from_errno(errno);
    }
  }
  return kIoOk;
}

int HostFileSystem::close(int handle) {
  if (::close(handle) != 0 && errno != EINTR) return dos_error_from_errno(errno);
  return kIoOk;
}

}  // namespace appgen

#include "appgen/console/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
  const auto failed = [](int error) {
    DrivePath refused;
    refused.error = error;
    return refused;
  };
  DrivePath resolved;
  std::string_view name;
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find_first_of("\\/", start), path.size());
    name = path.substr(start, end - start);
    if (name == "..") {
      if (resolved.directories.empty()) return failed(kDosPathNotFound);
      resolved.directories.pop_back();
    } else if (!name.empty() && name != ".") {
      resolved.directories.emplace_back(name);
    }
    if (end == path.size()) break;
    start = end + 1;
  }
  // The last name is the file's: a path that ends in a separator names
  // none, and "." or ".." a directory.
  if (name.empty()) return failed(kDosPathNotFound);
  if (name == "." || name == "..") return failed(kDosAccessDenied);
  resolved.file = std::move(resolved.directories.back());
  resolved.directories.pop_back();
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
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return value_; }
  void reset(int value) {
    if (value_ >= 0) ::close(value_);
    value_ = value;
  }

 private:
  int value_;
};

}  // namespace

int HostFileSystem::create(const std::string& path, int& handle) {
  const DrivePath resolved = resolve_drive_path(path);
  if (resolved.error != kIoOk) return resolved.error;
  Descriptor directory(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return dos_error_from_errno(errno);
  for (const std::string& name : resolved.directories) {
    // O_NOFOLLOW with O_DIRECTORY: a symbolic link is no directory (ENOTDIR).
    const int next =
        ::openat(directory.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return dos_error_from_errno(errno);
    directory.reset(next);
  }
  const int descriptor = ::openat(directory.get(), resolved.file.c_str(),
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

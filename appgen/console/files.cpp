#include "appgen/console/files.h"

#include <fcntl.h>
#include <unistd.h>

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

int HostFileSystem::create(const std::string& path, int& handle) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return dos_error_from_errno(errno);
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

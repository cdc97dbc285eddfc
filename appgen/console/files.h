// The files below the console's text files: create or truncate, write,
// close, with the host's errors given as DOS error codes. The host's own
// file system is one implementation; tests put others in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace appgen {

// Error numbers of the file services: DOS error codes, and the runtime's
// 101 for a disk that takes fewer bytes than were written and 103 for a file
// used while it is not open.
inline constexpr int kIoOk = 0;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;

// The host's errno as the error number the program reports. The one place
// where host errors become DOS codes.
int dos_error_from_errno(int error_number);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates the file, or truncates it if it exists; 0 and the handle, or an
  // error number.
  virtual int create(const std::string& path, int& handle) = 0;
  // Writes the bytes and sets `written` to the count the disk took: fewer
  // than given when it is full, which is not an error here (as with DOS).
  virtual int write(int handle, std::span<const uint8_t> bytes, size_t& written) = 0;
  virtual int close(int handle) = 0;
};

// Files of the host, paths relative to the current directory.
class HostFileSystem : public FileSystem {
 public:
  int create(const std::string& path, int& handle) override;
  int write(int handle, std::span<const uint8_t> bytes, size_t& written) override;
  int close(int handle) override;
};

}  // namespace appgen

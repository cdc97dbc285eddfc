// The files below the console's text files: create or truncate, write,
// close, with the host's errors given as DOS error codes. The host's own
// file system is one implementation; tests put others in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The host's errno as the error number the program reports.
int dos_error_from_errno(int error_number);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates the file of this DOS path (DrivePath below), or truncates it if
  // it exists; 0 and the handle, or an error number.
  virtual int create(const std::string& path, int& handle) = 0;
  // Writes the bytes and sets `written` to the count the disk took: fewer
  // than given when it is full, which is not an error here (as with DOS).
  virtual int write(int handle, std::span<const uint8_t> bytes, size_t& written) = 0;
  virtual int close(int handle) = 0;
};

// A DOS path on the program's drive: a backslash and "/" both separate
// names, a leading separator means the drive's root, "." is the directory
// it stands in and ".." the one above. The program's current directory is
// the root, so a path with and without the leading separator is the same.
struct DrivePath {
  // kDosPathNotFound when ".." would climb above the root or the path names
  // no file (it is empty or ends in a separator); nothing is walked then.
  int error = kIoOk;
  // The way from the root to the file's directory, as DOS walks it: the
  // names of directories, each of which must exist, and "..".
  std::vector<std::string> steps;
  // The file's name; empty when the path ends in "." or "..", so that it
  // names a directory (access denied, once the steps are walked).
  std::string file;
};

DrivePath resolve_drive_path(std::string_view path);

// Files of the host, on a drive that is one host directory, as an emulator
// mounts one directory as a DOS drive: by default the current directory.
// Nothing outside it is ever created or written: ".." stops at its root, and
// a symbolic link on the way is not followed (3 for a directory, 5 for the
// file itself). A name the host refuses gives the host's error as a DOS code.
class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::filesystem::path root = ".") : root_(std::move(root)) {}
  int create(const std::string& path, int& handle) override;
  int write(int handle, std::span<const uint8_t> bytes, size_t& written) override;
  int close(int handle) override;

 private:
  std::filesystem::path root_;
};

}  // namespace appgen

// A file the program writes whole (a capture, the exported module): opened
// here, written, then kept when every byte reached it, or else discarded.
// Discarding removes the partial file only when it is ours, a regular file:
// a device or a pipe named as the output (/dev/null, /dev/stdout) stays, and
// so does whatever stood in the way of opening.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace frontend {

enum class OutputMode {
  kReplace,    // made, or an existing file emptied
  kCreateNew,  // made only: a name already taken fails with EEXIST
  // Opened and written by a library that takes the name (the video's
  // encoder): nothing is opened here, and the file of that name is the one
  // discarded unless kept.
  kWrittenByName,
};

class OutputFile {
 public:
  // Opens `path` for writing; see is_open().
  explicit OutputFile(std::filesystem::path path, OutputMode mode = OutputMode::kReplace);
  // Not kept: discarded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return stream_ != nullptr; }
  // The errno of a failed open.
  int open_error() const { return open_error_; }

  // Writes through `write`, which says whether it wrote everything (and why
  // not in `error`), then closes the file and keeps it. False with the reason
  // in `error` when the file is not open, the writing or the close failed:
  // the file is discarded then.
  bool write(const std::function<bool(std::FILE* out, std::string& error)>& write,
             std::string& error);
  // The file stays as it is (one written by name, once it is complete).
  void keep() { kept_ = true; }
  // Closes the file if it is open and removes it if it is ours.
  void discard();

 private:
  // Closes the stream; false with the reason in `error` if bytes were lost.
  bool close(std::string& error);

  std::filesystem::path path_;
  std::FILE* stream_ = nullptr;
  int open_error_ = 0;
  // Whether the open file is a regular one; unknown for a file written by
  // name, which is looked at when it is discarded.
  bool regular_ = false;
  bool by_name_ = false;
  bool kept_ = false;
};

// Writes `path` whole through `write` (see OutputFile::write); false with the
// reason in `error` when it could not be, and no partial file of ours is left.
bool write_output_file(const std::filesystem::path& path,
                       const std::function<bool(std::FILE* out, std::string& error)>& write,
                       std::string& error);

}  // namespace frontend

/*
 * Opens an output file, hands its stream to a writer and decides whether the file stays. The
 * constructor records a failure instead of throwing, and write reports it later. Unless write
 * succeeds or keep is called, discard runs, at the latest from the destructor.
 */
#include "frontend/session/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace frontend {

OutputFile::OutputFile(std::filesystem::path path, OutputMode mode) : path_(std::move(path)) {
  if (mode == OutputMode::kWrittenByName) {
    by_name_ = true;
    return;
  }
  // With O_EXCL an existing file makes the open fail; regular_ then stays false, so discard leaves
  // that file alone.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OutputMode::kCreateNew ? O_EXCL : O_TRUNC);
  const int fd = ::open(path_.c_str(), flags, 0666);
  if (fd < 0) {
    open_error_ = errno;
    return;
  }
  // Looked up before fdopen, so that discard can still remove the new file if fdopen fails.
  struct stat opened {};
  regular_ = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    open_error_ = errno;
    ::close(fd);
  }
}

OutputFile::~OutputFile() {
  if (!kept_) discard();
}

bool OutputFile::close(std::string& error) {
  // Buffered bytes may fail only here; the stream is closed even then, and the first error is the
  // one reported.
  bool ok = std::fflush(stream_) == 0;
  if (!ok) error = std::strerror(errno);
  if (std::fclose(std::exchange(stream_, nullptr)) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  return ok;
}

bool OutputFile::write(const std::function<bool(std::FILE* out, std::string& error)>& write,
                       std::string& error) {
  if (!is_open()) {
    error = std::strerror(open_error_);
    return false;
  }
  if (write(stream_, error) && close(error)) {
    kept_ = true;
    return true;
  }
  discard();
  return false;
}

void OutputFile::discard() {
  // Set here too, so that the destructor does not discard a second time.
  kept_ = true;  // once
  if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
  std::error_code ignored;
  if (by_name_) regular_ = std::filesystem::is_regular_file(path_, ignored);
  if (regular_) std::filesystem::remove(path_, ignored);
}

bool write_output_file(const std::filesystem::path& path,
                       const std::function<bool(std::FILE* out, std::string& error)>& write,
                       std::string& error) {
  return OutputFile(path).write(write, error);
}

}  // namespace frontend

/*
 * Collects text in a fixed buffer and passes it to the file system in blocks of 128 bytes, with a
 * shorter last block at Close. Rewrite must succeed before Write or Close, since a negative
 * handle_ makes both return kFileNotOpen. Errors travel back as numbers until check_io turns a
 * nonzero one into a thrown ProgramExit.
 */
#include "appgen/console/text_file.h"

#include <cstdio>

namespace appgen {

TextFile::~TextFile() {
  if (handle_ >= 0) (void)files_.close(handle_);
}

int TextFile::Rewrite(std::string_view name) {
  if (handle_ >= 0) {
    (void)files_.close(handle_);
    handle_ = -1;
  }
  buffered_bytes_ = 0;
  const std::string path(name.substr(0, name.find('\0')));
  int handle = -1;
  const int result = files_.create(path, handle);
  if (result == kIoOk) handle_ = handle;
  return result;
}

int TextFile::Write(std::string_view text) {
  if (handle_ < 0) return kFileNotOpen;
  for (const char ch : text) {
    buffer_[static_cast<size_t>(buffered_bytes_++)] = static_cast<uint8_t>(ch);
    if (buffered_bytes_ == kTextBufferBytes) {
      if (const int result = flush(); result != kIoOk) return result;
    }
  }
  return kIoOk;
}

int TextFile::WriteLn() { return Write("\r\n"); }

int TextFile::Close() {
  if (handle_ < 0) return kFileNotOpen;
  const int flushed = flush();
  const int closed = files_.close(handle_);
  handle_ = -1;
  // The flush error wins over the close error because it came first.
  return flushed != kIoOk ? flushed : closed;
}

int TextFile::flush() {
  const size_t count = static_cast<size_t>(buffered_bytes_);
  // Reset before the write, so that even after a failure the next byte goes to index 0 and not
  // past the end.
  buffered_bytes_ = 0;
  if (count == 0) return kIoOk;
  size_t written = 0;
  if (const int result = files_.write(handle_, std::span(buffer_.data(), count), written);
      result != kIoOk) {
    return result;
  }
  // A short write without an error number counts as a full disk.
  return written < count ? kDiskWriteError : kIoOk;
}

void runtime_error_exit(int number, CodeLocation location) {
  char message[48];
  std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.", number,
                location.segment, location.offset);
  throw ProgramExit{number, message};
}

void check_io(int result, CodeLocation location) {
  if (result != kIoOk) runtime_error_exit(result, location);
}

}  // namespace appgen

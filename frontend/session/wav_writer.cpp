#include "frontend/session/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>

namespace frontend {

namespace {

constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes.
constexpr uint64_t kMaxDataBytes = 0xFFFF'FFFFull - (kHeaderBytes - 8) - 1;

void put16(uint8_t*& at, uint32_t value) {
  *at++ = static_cast<uint8_t>(value);
  *at++ = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t*& at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at, value >> 16);
}
void put_tag(uint8_t*& at, const char (&tag)[5]) {
  std::memcpy(at, tag, 4);
  at += 4;
}

// Writes all of `bytes` at the file's position; false (with errno) if the
// file took less, `written` saying how much it took.
bool write_all(int fd, std::span<const uint8_t> bytes, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = ENOSPC;
      return false;
    }
    written += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

WavWriter::~WavWriter() {
  // Only a run that ended by an exception gets here with the file open; its
  // header matches what it holds (the samples not yet flushed are lost).
  if (out_ >= 0) ::close(out_);
}

bool WavWriter::open(const std::filesystem::path& file) {
  file_ = file;
  out_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out_ < 0) {
    fail("write");
    return false;
  }
  format_ = kSilentFormat;
  return write_header();
}

void WavWriter::format(const pc::AudioFormat& format) {
  const bool recorded = data_bytes_ != 0 || !buffer_.empty();
  if (recorded && format != format_) {
    stop("the card changed its output format; the recording ends there");
  }
  if (!recorded) format_ = format;
  have_format_ = true;
}

void WavWriter::samples(std::span<const uint8_t> bytes) {
  // A card announces its format before its first samples.
  if (out_ < 0 || !recording_ || !have_format_ || bytes.empty()) return;
  if (data_bytes_ + buffer_.size() + bytes.size() > kMaxDataBytes) {
    stop("the recording reached the size limit of a WAV file and ends there");
    return;
  }
  while (!bytes.empty() && recording_) {
    if (buffer_.capacity() < kBufferBytes) buffer_.reserve(kBufferBytes);
    const size_t taken = std::min(bytes.size(), kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (buffer_.size() == kBufferBytes) flush();
  }
}

void WavWriter::flush() {
  if (out_ < 0 || failed_ || buffer_.empty()) return;
  size_t written = 0;
  const bool complete = write_all(out_, buffer_, written);
  buffer_.clear();
  if (!complete) {
    fail("write");
    // The file keeps the sample frames it took whole; the rest of a frame
    // is cut off again, so that the header below matches the file.
    const auto frame_bytes = static_cast<size_t>(std::max(1, format_.channels * format_.bits / 8));
    data_bytes_ += written - written % frame_bytes;
    [[maybe_unused]] const int cut = ::ftruncate(out_, kHeaderBytes + data_bytes_);
  } else {
    data_bytes_ += written;
  }
  write_header();
}

bool WavWriter::close() {
  if (out_ < 0) return !failed_;
  if (!have_format_) {
    errors_ << "intro: no sound card played; " << file_.string() << " holds no samples\n";
  }
  flush();
  // RIFF chunks are word-aligned: odd data takes a pad byte, which the RIFF
  // size then counts.
  if (!failed_ && data_bytes_ % 2 != 0) {
    const uint8_t pad = 0;
    size_t written = 0;
    if (write_all(out_, {&pad, 1}, written)) {
      padded_ = true;
      write_header();
    } else {
      fail("write");
    }
  }
  if (::close(out_) != 0 && !failed_) fail("close");
  out_ = -1;
  return !failed_;
}

bool WavWriter::write_header() {
  const uint32_t data_bytes = static_cast<uint32_t>(data_bytes_);
  const uint32_t pad = padded_ ? 1u : 0u;
  const uint32_t channels = static_cast<uint32_t>(format_.channels);
  const uint32_t rate_hz = static_cast<uint32_t>(format_.rate_hz);
  const uint32_t block_align = channels * static_cast<uint32_t>(format_.bits) / 8;
  std::array<uint8_t, kHeaderBytes> header{};
  uint8_t* at = header.data();
  put_tag(at, "RIFF");
  put32(at, kHeaderBytes - 8 + data_bytes + pad);
  put_tag(at, "WAVE");
  put_tag(at, "fmt ");
  put32(at, 16);
  put16(at, 1);  // PCM
  put16(at, channels);
  put32(at, rate_hz);
  put32(at, rate_hz * block_align);
  put16(at, block_align);
  put16(at, static_cast<uint32_t>(format_.bits));
  put_tag(at, "data");
  put32(at, data_bytes);
  // The header's place exists once written; rewriting it needs no space.
  if (::pwrite(out_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
    if (errno == 0) errno = ENOSPC;
    fail("write");
    return false;
  }
  if (data_bytes_ == 0 && ::lseek(out_, kHeaderBytes, SEEK_SET) < 0) {
    fail("seek");
    return false;
  }
  return true;
}

void WavWriter::fail(const char* what) {
  if (!failed_) {
    errors_ << "intro: cannot " << what << " " << file_.string() << ": " << std::strerror(errno)
            << "\n";
  }
  failed_ = true;
  recording_ = false;
}

void WavWriter::stop(const char* why) {
  if (recording_) errors_ << "intro: " << file_.string() << ": " << why << "\n";
  recording_ = false;
}

}  // namespace frontend

/*
 * Streams a card's sound into a PCM WAV file whose sizes are known only at the end. Opening writes
 * a provisional header, sample blocks are appended behind it while a byte count grows, and closing
 * seeks back to rewrite the header with the final format and sizes. An I/O error makes the result
 * false, whereas a deliberate stop merely ends the recording and keeps what was written.
 */
#include "frontend/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>

namespace frontend {

namespace {

constexpr uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes.
constexpr uint64_t kMaxDataBytes = 0xFFFF'FFFFull - (kHeaderBytes - 8) - 1;

// Stores the low byte first, as RIFF requires, and moves the caller's pointer on, so successive
// puts fill the header in order.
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

}  // namespace

WavWriter::~WavWriter() {
  // Only a run that ended by an exception gets here with the file open.
  if (out_ != nullptr) std::fclose(out_);
}

bool WavWriter::open(const std::filesystem::path& file) {
  file_ = file;
  out_ = std::fopen(file.c_str(), "wb");
  if (out_ == nullptr) {
    errors_ << "intro: cannot write " << file_.string() << ": " << std::strerror(errno) << "\n";
    return false;
  }
  // Stands in until a card announces a format, and stays in the header if none does.
  format_ = kSilentFormat;
  write_header();
  return !failed_;
}

void WavWriter::format(const pc::AudioFormat& format) {
  if (data_bytes_ != 0 && format != format_) {
    stop("the card changed its output format; the recording ends there");
  }
  // The header describes all samples with one format, so it can change only until the first byte
  // is written.
  if (data_bytes_ == 0) format_ = format;
  have_format_ = true;
}

void WavWriter::samples(std::span<const uint8_t> bytes) {
  // A card announces its format before its first samples.
  if (out_ == nullptr || !recording_ || !have_format_ || bytes.empty()) return;
  // A block that would cross the limit is dropped whole, which keeps the 32-bit size fields from
  // wrapping.
  if (data_bytes_ + bytes.size() > kMaxDataBytes) {
    stop("the recording reached the size limit of a WAV file and ends there");
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    fail("write");
    return;
  }
  data_bytes_ += bytes.size();
}

bool WavWriter::close() {
  if (out_ == nullptr) return !failed_;
  if (!have_format_) {
    errors_ << "intro: no sound card played; " << file_.string() << " holds no samples\n";
  }
  if (!failed_) {
    // RIFF chunks are word-aligned: odd data takes a pad byte.
    if (data_bytes_ % 2 != 0 && std::fputc(0, out_) == EOF) fail("write");
    if (!failed_ && std::fflush(out_) != 0) fail("write");
    // The header has a fixed 44 bytes, so rewriting it at offset 0 leaves the samples untouched.
    if (!failed_ && std::fseek(out_, 0, SEEK_SET) != 0) fail("seek");
    if (!failed_) write_header();
    if (!failed_ && std::fflush(out_) != 0) fail("write");
  }
  if (std::fclose(out_) != 0 && !failed_) fail("close");
  out_ = nullptr;
  return !failed_;
}

void WavWriter::write_header() {
  const uint32_t data_bytes = static_cast<uint32_t>(data_bytes_);
  const uint32_t padded = data_bytes + (data_bytes & 1u);
  const uint32_t channels = static_cast<uint32_t>(format_.channels);
  const uint32_t rate_hz = static_cast<uint32_t>(format_.rate_hz);
  // Bytes per sample frame: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  const uint32_t block_align = channels * static_cast<uint32_t>(format_.bits) / 8;
  std::array<uint8_t, kHeaderBytes> header{};
  uint8_t* at = header.data();
  put_tag(at, "RIFF");
  put32(at, kHeaderBytes - 8 + padded);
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
  if (std::fwrite(header.data(), 1, header.size(), out_) != header.size()) fail("write");
}

// Only the first failure is reported; later ones would be its consequences.
void WavWriter::fail(const char* what) {
  if (!failed_) {
    errors_ << "intro: cannot " << what << " " << file_.string() << ": " << std::strerror(errno)
            << "\n";
  }
  failed_ = true;
  recording_ = false;
}

// Leaves failed_ alone, so close() still completes the file and can succeed.
void WavWriter::stop(const char* why) {
  if (recording_) errors_ << "intro: " << file_.string() << ": " << why << "\n";
  recording_ = false;
}

}  // namespace frontend

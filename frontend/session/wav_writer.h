// The emulated card's output as a WAV file, in the card's own format: PCM,
// 8-bit unsigned or 16-bit signed little-endian, mono or stereo, at the card's
// rate. The samples are gathered and written in large blocks; after each
// block (a flush: when the buffer is full, when asked, and at the close) the
// header is rewritten to count what the file then holds, so that the file is
// a valid WAV of what it holds whenever the run ends, even when it is killed
// (a kill loses at most the samples gathered since the last flush). A write
// that fails (a full disk) is reported at once; the file keeps the sample
// frames it took whole and the recording ends there. A WAV holds one
// format: should the card change its format after samples were recorded,
// the recording ends there too (with a message).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <vector>

#include "machine/host.h"

namespace frontend {

class WavWriter {
 public:
  // A run in which no card played gives an empty file of this format.
  static constexpr pc::AudioFormat kSilentFormat{44'100, 2, 16};

  explicit WavWriter(std::ostream& errors) : errors_(errors) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::filesystem::path& file);
  void format(const pc::AudioFormat& format);
  void samples(std::span<const uint8_t> bytes);
  // Writes the samples gathered so far, then the header that counts them.
  void flush();
  // Flushes, pads odd data and closes the file; false if anything failed.
  bool close();

  // The samples gathered before a flush writes them.
  static constexpr size_t kBufferBytes = 256 * 1024;

 private:
  bool write_header();
  void fail(const char* what);
  void stop(const char* why);

  std::ostream& errors_;
  std::filesystem::path file_;
  int out_ = -1;
  pc::AudioFormat format_;
  bool have_format_ = false;
  uint64_t data_bytes_ = 0;  // in the file
  std::vector<uint8_t> buffer_;
  bool padded_ = false;
  bool recording_ = true;
  bool failed_ = false;
};

}  // namespace frontend

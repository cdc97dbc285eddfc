// The emulated card's output as a WAV file, in the card's own format: PCM,
// 8-bit unsigned or 16-bit signed little-endian, mono or stereo, at the card's
// rate. The header is rewritten after every write, so that the file is a
// valid WAV of what it holds whenever the run ends, even when it is killed.
// A write that fails (a full disk) is reported at once; the file is cut back
// to the samples written whole and the recording ends there. A WAV holds one
// format: should the card change its format after samples were recorded,
// the recording ends there too (with a message).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>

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
  // Pads odd data and closes the file; false if anything failed.
  bool close();

 private:
  bool write_header();
  void fail(const char* what);
  void stop(const char* why);

  std::ostream& errors_;
  std::filesystem::path file_;
  int out_ = -1;
  pc::AudioFormat format_;
  bool have_format_ = false;
  uint64_t data_bytes_ = 0;
  bool padded_ = false;
  bool recording_ = true;
  bool failed_ = false;
};

}  // namespace frontend

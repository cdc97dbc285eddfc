// The show as a video file, as it was shown: every retrace's picture at the
// VGA's 70.086 frames a second, each VGA pixel the same block of whole
// pixels, the largest that fits nearest to the 4:3 of a VGA monitor (5 x 6
// at 1600 x 1200, exactly 4:3; 4 x 5 at 1920 x 1080), centred on black, and
// the emulated card's sound resampled to 48 kHz stereo, on the same virtual
// clock. The container follows the file's extension: .mp4 and .mkv hold
// H.264 and AAC, .webm holds VP8 and Opus. Encoding uses FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>

#include "frontend/session/captures.h"
#include "frontend/session/frame.h"
#include "machine/host.h"
#include "machine/time.h"

namespace frontend {

class VideoWriter final : public VideoRecorder {
 public:
  explicit VideoWriter(std::ostream& errors);
  // Without a close the file is removed.
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Creates the file and sets up the encoders, the picture's with `threads`
  // threads (0: default_threads()); false, after a message, when the
  // container, a codec or the file cannot be had (nothing is left then). The
  // size must be even in both directions and at least 320 x 200.
  bool open(const std::filesystem::path& file, int width, int height, int threads = 0);

  // The cores the process may use, at most kMaxDefaultThreads: each thread
  // holds frames of its own, about 13 MB at the default size, and at most 6
  // keep the whole process under 200 MB there.
  static constexpr int kMaxDefaultThreads = 6;
  static int default_threads();

  // VideoRecorder; the close flushes the encoders and pads the sound with
  // silence to the last frame.
  void audio_format(const pc::AudioFormat& format) override;
  void audio_samples(std::span<const uint8_t> bytes, pc::Picos now) override;
  void retrace(const Frame& frame, bool changed) override;
  bool close() override;
  int64_t frames() const override;

 private:
  struct Encoding;
  std::unique_ptr<Encoding> encoding_;
  std::ostream& errors_;
};

// A VideoOpener: a VideoWriter opened on `file`, or nothing after a message.
std::unique_ptr<VideoRecorder> open_video(const std::filesystem::path& file, int width, int height,
                                          int threads, std::ostream& errors);

}  // namespace frontend

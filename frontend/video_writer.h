// The show as a video file, as it was shown: every retrace's picture at the
// VGA's 70.086 frames a second, each VGA pixel the same block of whole
// pixels, the largest that fits nearest to the 4:3 of a VGA monitor (5 x 6
// at 1600 x 1200, exactly 4:3; 4 x 5 at 1920 x 1080), centred on black, and the emulated
// card's sound resampled to 48 kHz stereo, on the same virtual clock. The
// container follows the file's extension: .mp4 and .mkv hold H.264 and AAC,
// .webm holds VP8 and Opus. Encoding uses FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>

#include "frontend/frame.h"
#include "machine/host.h"
#include "machine/time.h"

namespace frontend {

class VideoWriter {
 public:
  explicit VideoWriter(std::ostream& errors);
  // Without a close the file is removed.
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Creates the file and sets up the encoders; false, after a message, when
  // the container, a codec or the file cannot be had (nothing is left then).
  // The size must be even in both directions and at least 320 x 200.
  bool open(const std::filesystem::path& file, int width, int height);

  // The card's output from now on, in its own format, as it was produced
  // up to virtual time `now`. Before the first samples the sound is silence.
  void audio_format(const pc::AudioFormat& format);
  void audio_samples(std::span<const uint8_t> bytes, pc::Picos now);

  // One retrace: `frame` is the picture shown from it on (`changed` when it
  // differs from the one before). Retraces come in time order, one a frame.
  void retrace(const Frame& frame, bool changed);

  // Flushes the encoders and finishes the file, the sound padded with
  // silence to the last frame. False, after a message, if anything failed
  // on the way; the partial file is then removed.
  bool close();

  // The number of frames written so far.
  int64_t frames() const;

 private:
  struct Encoding;
  std::unique_ptr<Encoding> encoding_;
  std::ostream& errors_;
};

}  // namespace frontend

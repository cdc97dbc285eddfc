// The captures that need libraries of their own (PNG shots, the video): the
// program that has those libraries plugs them into its session; one that
// plugs in none (the page) refuses a run that asks for them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "frontend/session/frame.h"
#include "machine/host.h"
#include "machine/time.h"

namespace frontend {

// Writes `frame` to `file` as a picture; false with the reason in `error`
// (and no partial file left) when that fails.
using PictureWriter =
    std::function<bool(const std::filesystem::path& file, const Frame& frame, std::string& error)>;

// A recording of the show, picture and sound, as it was shown.
class VideoRecorder {
 public:
  virtual ~VideoRecorder() = default;

  // The card's output from now on, in its own format, as it was produced
  // up to virtual time `now`. Before the first samples the sound is silence.
  virtual void audio_format(const pc::AudioFormat& format) = 0;
  virtual void audio_samples(std::span<const uint8_t> bytes, pc::Picos now) = 0;
  // One retrace: `frame` is the picture shown from it on (`changed` when it
  // differs from the one before). Retraces come in time order, one a frame.
  virtual void retrace(const Frame& frame, bool changed) = 0;
  // Finishes the file; false, after a message, if anything failed on the
  // way (the partial file is removed then).
  virtual bool close() = 0;
  // The number of frames recorded so far.
  virtual int64_t frames() const = 0;
};

// Starts a recording of `width` x `height` into `file`, encoded by `threads`
// threads (0: the encoder's default); nothing, after a message on `errors`,
// when it cannot be made (and nothing of it is left).
using VideoOpener = std::function<std::unique_ptr<VideoRecorder>(
    const std::filesystem::path& file, int width, int height, int threads, std::ostream& errors)>;

struct CaptureWriters {
  PictureWriter write_picture;  // --shot
  VideoOpener open_video;       // --video
};

}  // namespace frontend

// The sound device for the live run. It is opened in the card's own format
// and rate and SDL converts to what the device takes, so the card's samples
// go into a SampleBuffer as they come and the device's callback takes them
// from there. When no device can be had the show runs silently, after one
// note on the error stream.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <vector>

#include "frontend/live/sample_buffer.h"
#include "machine/host.h"

namespace frontend {

class SdlAudio {
 public:
  // `volume_percent` 0 to 100 (100 plays the card's samples as they are);
  // `buffer_frames` the device's block, nothing for about 10 ms.
  SdlAudio(std::ostream& errors, int volume_percent, std::optional<int> buffer_frames)
      : errors_(errors), volume_percent_(volume_percent), buffer_frames_(buffer_frames) {}
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // (Re)opens the device for this format.
  void set_format(const pc::AudioFormat& format);
  void queue(std::span<const uint8_t> bytes);
  void close();
  // Holds the device (it plays nothing and takes nothing) or lets it go on.
  void pause(bool paused);
  // How much sound the device has still to play; nothing when none plays.
  std::optional<pc::Picos> queued() const;

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int length);
  bool start_subsystem();
  void report_unavailable();

  std::ostream& errors_;
  int volume_percent_;
  std::optional<int> buffer_frames_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioFormat device_format_ = 0;
  pc::AudioFormat format_;
  int64_t bytes_per_second_ = 0;
  Uint8 silence_ = 0;
  bool subsystem_started_ = false;
  bool unavailable_ = false;
  SampleBuffer samples_;      // shared with the device's thread
  std::vector<Uint8> mixed_;  // the device thread's block at a lower volume
};

}  // namespace frontend

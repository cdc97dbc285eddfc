#include "frontend/live/sdl_audio.h"

#include <ostream>

namespace frontend {

namespace {
// The device takes about 10 ms at a time.
constexpr int kDeviceBlocksPerSecond = 100;
// A queue longer than this means the device has stalled; what is queued is
// dropped rather than played ever later.
constexpr int kMaxQueuedMs = 500;
}  // namespace

SdlAudio::~SdlAudio() {
  close();
  if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::start_subsystem() {
  if (subsystem_started_) return true;
  if (unavailable_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    errors_ << "intro: no sound device (" << SDL_GetError() << "); the show runs silently\n";
    unavailable_ = true;
    return false;
  }
  subsystem_started_ = true;
  return true;
}

void SdlAudio::set_format(const pc::AudioFormat& format) {
  if (device_ != 0 && format == format_) return;
  close();
  if (format.rate_hz <= 0 || (format.channels != 1 && format.channels != 2) ||
      (format.bits != 8 && format.bits != 16)) {
    return;
  }
  if (unavailable_ || !start_subsystem()) return;
  SDL_AudioSpec wanted{};
  wanted.freq = format.rate_hz;
  wanted.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(format.channels);
  Uint16 samples = 64;
  while (samples < format.rate_hz / kDeviceBlocksPerSecond)
    samples = static_cast<Uint16>(samples * 2);
  wanted.samples = samples;
  wanted.callback = nullptr;  // samples are queued
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts from the card's format to the device's.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    errors_ << "intro: no sound device (" << SDL_GetError() << "); the show runs silently\n";
    unavailable_ = true;
    return;
  }
  format_ = format;
  // The queue holds the card's format; SDL converts as the device takes it.
  bytes_per_second_ = int64_t{format.rate_hz} * format.channels * format.bits / 8;
  max_queued_bytes_ = static_cast<Uint32>(bytes_per_second_ * kMaxQueuedMs / 1000);
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::queue(std::span<const uint8_t> bytes) {
  if (device_ == 0 || bytes.empty()) return;
  if (SDL_GetQueuedAudioSize(device_) > max_queued_bytes_) SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, bytes.data(), static_cast<Uint32>(bytes.size()));
}

std::optional<pc::Picos> SdlAudio::queued() const {
  if (device_ == 0) return std::nullopt;
  return pc::Picos{SDL_GetQueuedAudioSize(device_)} * pc::kPicosPerSecond / bytes_per_second_;
}

void SdlAudio::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace frontend

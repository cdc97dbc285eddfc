#include "frontend/live/sdl_audio.h"

#include <chrono>
#include <ostream>

#include "frontend/live/quiet_stderr.h"

namespace frontend {

namespace {
// The device takes about 10 ms at a time.
constexpr int kDeviceBlocksPerSecond = 100;
// A queue longer than this means the device has stalled; what is queued is
// dropped rather than played ever later.
constexpr int kMaxQueuedMs = 500;
// How long the device's first call waits for the card's first samples, and
// how much it wants beyond its own block: a cushion for the next calls (less
// than the pacer's lead, which stops growing the queue beyond that).
constexpr std::chrono::milliseconds kFirstSamplesWait{500};
constexpr int kStartCushionMs = 20;
}  // namespace

SdlAudio::~SdlAudio() {
  close();
  if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::report_unavailable() {
  errors_ << "intro: no sound device (" << SDL_GetError()
          << "); the show runs silently (--no-sound runs without looking for one)\n";
  unavailable_ = true;
}

bool SdlAudio::start_subsystem() {
  if (subsystem_started_) return true;
  if (unavailable_) return false;
  bool started = false;
  {
    const QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!started) {
    report_unavailable();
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
  wanted.samples = buffer_frames_ ? static_cast<Uint16>(*buffer_frames_) : samples;
  wanted.callback = &SdlAudio::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  bytes_per_second_ = int64_t{format.rate_hz} * format.channels * format.bits / 8;
  samples_.reset(static_cast<size_t>(bytes_per_second_ * kStartCushionMs / 1000),
                 static_cast<size_t>(bytes_per_second_ * kMaxQueuedMs / 1000));
  // No changes allowed: SDL converts from the card's format to the device's.
  {
    const QuietStderr quiet;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  }
  if (device_ == 0) {
    report_unavailable();
    return;
  }
  format_ = format;
  device_format_ = wanted.format;
  silence_ = obtained.silence;
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::queue(std::span<const uint8_t> bytes) {
  if (device_ != 0 && !bytes.empty()) samples_.put(bytes);
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) {
  auto& audio = *static_cast<SdlAudio*>(self);
  const std::span<uint8_t> block(stream, static_cast<size_t>(length));
  audio.samples_.take(block, audio.silence_, kFirstSamplesWait);
  if (audio.volume_percent_ < 100) {
    // SDL's mixing scales the samples into a silent block.
    audio.mixed_.assign(block.size(), audio.silence_);
    SDL_MixAudioFormat(audio.mixed_.data(), block.data(), audio.device_format_,
                       static_cast<Uint32>(block.size()),
                       audio.volume_percent_ * SDL_MIX_MAXVOLUME / 100);
    std::copy(audio.mixed_.begin(), audio.mixed_.end(), block.begin());
  }
}

std::optional<pc::Picos> SdlAudio::queued() const {
  if (device_ == 0) return std::nullopt;
  return pc::Picos(samples_.size()) * pc::kPicosPerSecond / bytes_per_second_;
}

void SdlAudio::pause(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::close() {
  if (device_ == 0) return;
  samples_.close();
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace frontend

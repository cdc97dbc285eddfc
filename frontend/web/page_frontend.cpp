#include "frontend/web/page_frontend.h"

#include <emscripten.h>

#include <array>
#include <chrono>

#include "frontend/session/options.h"

// The page's side of the bridge: functions of the page object that
// page/page.js installs as Module.page before the program starts.
// clang-format off
EM_JS(void, page_console_write, (const uint8_t* bytes, size_t size), {
  Module.page.consoleWrite(HEAPU8.subarray(bytes, bytes + size));
});
EM_ASYNC_JS(int, page_next_typed, (), {
  return await Module.page.nextTyped();
});
// 1 (pressed) or 0 (released), the key's name at `name`; -1: no key.
EM_JS(int, page_take_key, (char* name, int size), {
  const key = Module.page.takeKey();
  if (!key) return -1;
  stringToUTF8(key.name, name, size);
  return key.pressed ? 1 : 0;
});
EM_JS(void, page_show_started, (), {
  Module.page.showStarted();
});
EM_JS(void, page_show_ended, (), {
  Module.page.showEnded();
});
// The picture as palette indices and its 256 colours as RGBA words: the page
// turns it into RGBA only if it paints it.
EM_JS(void, page_frame, (const uint8_t* pixels, size_t size, const uint32_t* colours,
                         double time_picos), {
  Module.page.frame(HEAPU8.subarray(pixels, pixels + size),
                    HEAPU32.subarray(colours >> 2, (colours >> 2) + 256), time_picos);
});
// Whether the page wants a picture at virtual time `now_picos` (unpaced, it
// wants one for its next paint or snapshot, not every retrace's).
EM_JS(int, page_wants_picture, (double now_picos), {
  return Module.page.wantsPicture(now_picos) ? 1 : 0;
});
// Whether the page asks for the run to end for a seek.
EM_JS(int, page_seek_requested, (), {
  return Module.page.seekRequested() ? 1 : 0;
});
EM_JS(void, page_audio_format, (int rate_hz, int channels, int bits), {
  Module.page.audioFormat(rate_hz, channels, bits);
});
EM_JS(void, page_audio_samples, (const uint8_t* bytes, size_t size), {
  Module.page.audioSamples(HEAPU8.subarray(bytes, bytes + size));
});
EM_JS(double, page_audio_queued_seconds, (double now_picos), {
  return Module.page.audioQueuedSeconds(now_picos);
});
EM_ASYNC_JS(void, page_sleep, (double ms), {
  await Module.page.sleep(ms);
});
// clang-format on

namespace frontend::web {

namespace {

using std::chrono::milliseconds;

// The page's main thread also lays out, paints and takes events; timers there
// are late by several milliseconds now and then, so the lead is longer than
// the live window's.
constexpr pc::Picos kPicosPerMs = Pacer::kPicosPerMs;
constexpr Pacer::Limits kPageLimits{60 * kPicosPerMs, 90 * kPicosPerMs, 250 * kPicosPerMs};
// How often (in virtual time) the pace and the keys are looked at.
constexpr pc::Picos kCheckInterval = kPicosPerMs;
// The longest the run keeps the page's thread when it is behind: the page
// stays responsive and paints. While the show runs unseen (a seek) nothing is
// painted, and fewer returns to the page let it get there sooner.
constexpr milliseconds kMaxBusy{12};
constexpr milliseconds kMaxBusyUnseen{100};
// The keyboard port holds only the last code sent, and a part reads it once a
// frame: a key pressed and released at once (a page's events come in
// batches) would never be seen pressed. So the codes go to the keyboard at
// least kKeyHeld apart, as long as a short press lasts.
// Room for the longest key name and its zero.
constexpr int kMaxKeyName = 16;
// The card's output goes to the page in blocks of about this length.
constexpr int kSoundBlocksPerSecond = 100;

}  // namespace

void PageConsole::write(std::string_view bytes) {
  page_console_write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<uint8_t> PageConsole::read() { return static_cast<uint8_t>(page_next_typed()); }

PageFrontend::PageFrontend(bool unpaced)
    : unpaced_(unpaced), pacer_(kPageLimits), last_yield_(Pacer::Clock::now()) {}

void PageFrontend::show_started(pc::Picos now) {
  visible_ = true;
  page_show_started();
  pacer_.start(now);
}

void PageFrontend::show_ended() {
  visible_ = false;
  flush_sound();
  page_show_ended();
}

void PageFrontend::frame_shown(const Frame& frame) {
  for (size_t index = 0; index < colours_.size(); ++index) {
    const Rgb& rgb = frame.palette[index];
    colours_[index] = 0xFF000000u | uint32_t{rgb.blue} << 16 | uint32_t{rgb.green} << 8 | rgb.red;
  }
  page_frame(frame.pixels.data(), frame.pixels.size(), colours_.data(),
             static_cast<double>(frame.time));
  if (unpaced_) wants_picture_ = page_wants_picture(static_cast<double>(frame.time)) != 0;
}

void PageFrontend::audio_format(const pc::AudioFormat& format) {
  if (unpaced_) return;
  flush_sound();
  format_ = format;
  page_audio_format(format.rate_hz, format.channels, format.bits);
}

void PageFrontend::audio_samples(std::span<const uint8_t> bytes) {
  if (unpaced_ || format_.rate_hz <= 0) return;
  sound_.insert(sound_.end(), bytes.begin(), bytes.end());
  const size_t block =
      size_t(format_.rate_hz / kSoundBlocksPerSecond) * format_.channels * (format_.bits / 8);
  if (sound_.size() >= block) flush_sound();
}

void PageFrontend::flush_sound() {
  if (sound_.empty()) return;
  page_audio_samples(sound_.data(), sound_.size());
  sound_.clear();
}

std::optional<int> PageFrontend::time_advanced(pc::Machine& machine, pc::Picos now) {
  if (now < next_check_) return std::nullopt;
  next_check_ = now + kCheckInterval;
  // The run ends, and the page starts the next one where the seek goes.
  if (page_seek_requested() != 0) return 0;
  if (unpaced_) wants_picture_ = page_wants_picture(static_cast<double>(now)) != 0;
  feed_keys(machine, now);
  const Pacer::Clock::time_point wall = Pacer::Clock::now();
  std::chrono::nanoseconds delay{0};
  if (!unpaced_ && visible_) {
    // What the page has still to play is the lead; without sound the page's
    // clock paces the run.
    std::optional<pc::Picos> queued;
    if (const double seconds = page_audio_queued_seconds(static_cast<double>(now)); seconds >= 0) {
      queued = static_cast<pc::Picos>(seconds * pc::kPicosPerSecond);
    }
    delay = pacer_.delay(now, queued);
  }
  if (delay.count() > 0 || wall - last_yield_ >= (visible_ ? kMaxBusy : kMaxBusyUnseen)) {
    yield_to_page(delay);
  }
  return std::nullopt;
}

void PageFrontend::feed_keys(pc::Machine& machine, pc::Picos now) {
  std::array<char, kMaxKeyName> name{};
  for (int pressed = page_take_key(name.data(), name.size()); pressed >= 0;
       pressed = page_take_key(name.data(), name.size())) {
    if (const std::optional<Set1Key> key = named_key(name.data())) {
      keys_.push_back({*key, pressed != 0});
    }
  }
  if (keys_.empty() || now < next_key_time_) return;
  const KeyChange change = keys_.front();
  keys_.pop_front();
  send_key(machine, change.key, change.pressed);
  next_key_time_ = now + kKeyHeld;
}

void PageFrontend::yield_to_page(std::chrono::nanoseconds delay) {
  flush_sound();
  page_sleep(static_cast<double>(delay.count()) / 1e6);
  last_yield_ = Pacer::Clock::now();
}

}  // namespace frontend::web

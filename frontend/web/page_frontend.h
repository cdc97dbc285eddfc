// The browser's frontend. The program runs on the page's main thread, built
// with Asyncify: wherever the run waits (a key in the dialog, virtual time
// ahead of the sound and the wall clock) it unwinds to the browser and comes
// back when the page has a key, or after the time it is ahead. The page
// (page/page.js) holds the dialog, the canvas, the Web Audio output and the
// keys; these classes talk to it through a few JavaScript functions.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "frontend/session/console.h"
#include "frontend/session/frontend.h"
#include "frontend/session/pacer.h"
#include "frontend/session/pc_keys.h"

namespace frontend::web {

// The dialog on the page: the program's text is shown there, and the keys
// typed (or the choices clicked) come back one character at a time.
class PageConsole final : public Console {
 public:
  void write(std::string_view bytes) override;
  std::optional<uint8_t> read() override;
  bool interrupted() const override { return false; }
};

// The canvas, the sound and the emulated keyboard, for one run. Virtual time
// is paced to what the page's audio output still has to play, or to the
// page's clock when no sound plays, while the show is seen; before that (a
// seek) it runs as fast as it can. `unpaced` runs as fast as the CPU allows
// throughout, silently, still showing the picture (for tests of the whole
// show). A seek asked for on the page ends the run, as a closed window does.
class PageFrontend final : public Frontend {
 public:
  explicit PageFrontend(bool unpaced);

  void show_started(pc::Picos now) override;
  void show_ended() override;
  bool wants_frames() const override { return wants_picture_; }
  void frame_shown(const Frame& frame) override;
  void audio_format(const pc::AudioFormat& format) override;
  void audio_samples(std::span<const uint8_t> bytes) override;
  std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) override;

 private:
  void feed_keys(pc::Machine& machine, pc::Picos now);
  void flush_sound();
  void yield_to_page(std::chrono::nanoseconds delay);

  const bool unpaced_;
  Pacer pacer_;
  bool visible_ = false;
  // Paced, every picture is wanted: each is painted when its moment is heard.
  bool wants_picture_ = true;
  std::array<uint32_t, 256> colours_{};
  std::vector<uint8_t> sound_;
  pc::AudioFormat format_;
  pc::Picos next_check_ = 0;
  struct KeyChange {
    Set1Key key;
    bool pressed = false;
  };
  std::deque<KeyChange> keys_;
  pc::Picos next_key_time_ = 0;
  Pacer::Clock::time_point last_yield_{};
};

}  // namespace frontend::web

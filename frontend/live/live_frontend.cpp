#include "frontend/live_frontend.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "frontend/live/quiet_stderr.h"
#include "frontend/live/scan_codes.h"
#include "frontend/live/sdl_audio.h"
#include "frontend/live/sdl_window.h"
#include "frontend/live/x11_connection.h"
#include "frontend/pacer.h"

namespace frontend {

namespace {

// How often the window's events are read while the show runs.
constexpr std::chrono::milliseconds kEventPollInterval{10};
constexpr int kWindowClosedExitCode = 0;
constexpr int kFailureExitCode = 1;

// SDL ends after everything made with it.
struct SdlSession {
  SdlSession() {
    // Ctrl-C and the other stop signals stay the program's, not a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() { SDL_Quit(); }
};

// SDL falls back to drivers that show nothing when no display is there; they
// count only when the user asks for one by SDL_VIDEODRIVER.
bool shows_nothing(std::string_view driver) {
  return (driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr;
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

void report_no_display(std::ostream& errors, std::string_view why) {
  errors << "intro: no display for the window (" << why
         << "); run with --headless to play without one\n";
}

// Starts SDL's video quietly; false after a message when no display can be had.
bool start_video(std::ostream& errors) {
  bool started = false;
  {
    const QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!started || shows_nothing(SDL_GetCurrentVideoDriver())) {
    std::string why = started ? "cannot reach" : SDL_GetError();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (is_set(variable)) why += std::string(" ") + variable + "=" + std::getenv(variable);
    }
    report_no_display(errors, why);
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") watch_x11_connection();
  return true;
}

class LiveFrontend final : public Frontend {
 public:
  LiveFrontend(const Options& options, std::ostream& errors)
      : scale_(options.window_scale),
        fullscreen_(options.fullscreen),
        errors_(errors),
        audio_(errors) {}

  void show_started(pc::Picos now) override {
    // The display is looked for once the dialog is done, as the window opens.
    if (!start_video(errors_) || !window_.open(scale_, fullscreen_, errors_)) {
      stop_code_ = kFailureExitCode;
      return;
    }
    if (have_frame_) window_.show(last_frame_);
    pacer_.start(now, Pacer::Clock::now());
  }

  void show_ended() override {
    window_.close();
    audio_.close();
  }

  bool wants_frames() const override { return true; }

  void frame_shown(const Frame& frame) override {
    if (window_.is_open()) {
      window_.show(frame);
    } else {
      // Shown once the window opens.
      last_frame_ = frame;
      have_frame_ = true;
    }
  }

  void audio_format(const pc::AudioFormat& format) override {
    // A run that is ending for want of a window does not look for sound.
    if (!stop_code_) audio_.set_format(format);
  }
  void audio_samples(std::span<const uint8_t> bytes) override { audio_.queue(bytes); }

  std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) override {
    const Pacer::Clock::time_point wall = Pacer::Clock::now();
    if (wall >= next_event_poll_) {
      read_events(machine);
      next_event_poll_ = wall + kEventPollInterval;
    }
    const std::chrono::nanoseconds delay = pacer_.delay(now, wall, audio_.queued());
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    return stop_code_;
  }

 private:
  void read_events(pc::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT: stop_code_ = kWindowClosedExitCode; break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) stop_code_ = kWindowClosedExitCode;
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            window_.redraw();
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(machine, event.key); break;
        default: break;
      }
    }
  }

  void key(pc::Machine& machine, const SDL_KeyboardEvent& event) {
    const bool pressed = event.type == SDL_KEYDOWN;
    const SDL_Scancode code = event.keysym.scancode;
    const bool alt_enter = code == SDL_SCANCODE_RETURN && (event.keysym.mod & KMOD_ALT) != 0;
    // F11 and Alt+Enter belong to the window, not to the emulated keyboard.
    if (code == SDL_SCANCODE_F11 || alt_enter) {
      if (pressed && event.repeat == 0) window_.toggle_fullscreen();
      return;
    }
    const Set1Key set1 = set1_key(code);
    if (set1.make == 0) return;
    // Held keys repeat as the keyboard's typematic does: make codes again.
    if (set1.extended) machine.key_event(kExtendedPrefix);
    machine.key_event(static_cast<uint8_t>(pressed ? set1.make : set1.make | kBreakBit));
  }

  SdlSession sdl_;
  int scale_;
  bool fullscreen_;
  std::ostream& errors_;
  SdlWindow window_;
  SdlAudio audio_;
  Pacer pacer_;
  Frame last_frame_;
  bool have_frame_ = false;
  Pacer::Clock::time_point next_event_poll_{};
  std::optional<int> stop_code_;
};

}  // namespace

std::unique_ptr<Frontend> make_live_frontend(const Options& options, std::ostream& errors) {
  // With no display named at all there is no point in asking the questions.
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") && !is_set("SDL_VIDEODRIVER")) {
    report_no_display(errors, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  return std::make_unique<LiveFrontend>(options, errors);
}

}  // namespace frontend

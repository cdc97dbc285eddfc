#include "frontend/live/live_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "frontend/capture/screenshot.h"
#include "frontend/cli/modules.h"
#include "frontend/live/quiet_stderr.h"
#include "frontend/live/scan_codes.h"
#include "frontend/live/sdl_audio.h"
#include "frontend/live/sdl_window.h"
#include "frontend/live/window_title.h"
#include "frontend/live/x11_connection.h"
#include "frontend/session/pacer.h"
#include "intro/driver/show_order.h"

namespace frontend {

namespace {

// How often the window's events are read while the show runs.
constexpr std::chrono::milliseconds kEventPollInterval{10};
constexpr int kWindowClosedExitCode = 0;
// How often a paused run looks for signals.
constexpr int kPauseWaitMs = 50;
// How long the title shows the name of a screenshot saved, in show time.
constexpr pc::Picos kNoteShown = 3 * pc::kPicosPerSecond;
// Left and Right seek this far back or on; PageUp within this long of a
// part's start goes to the part before.
constexpr pc::Picos kSeekStep = 5 * pc::kPicosPerSecond;
constexpr pc::Picos kPartRestart = 2 * pc::kPicosPerSecond;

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
  LiveFrontend(const Options& options, const StopSignals& signals, std::ostream& errors)
      : look_{options.window_scale, options.fullscreen, options.scaling, options.linear_filter},
        signals_(signals),
        errors_(errors),
        // A seek runs the show again: the captures would be made anew.
        seekable_(options.wav_file.empty() && options.video_file.empty() &&
                  options.log_file.empty() && options.shots.empty()),
        audio_(errors, options.volume_percent, options.audio_buffer_frames) {}

  void show_started(pc::Picos now) override {
    // The display is looked for once the dialog is done, as the window opens;
    // after a seek it is open still.
    if (!window_.is_open() && (!start_video(errors_) || !window_.open(look_, errors_))) {
      stop_code_ = kFailureExitCode;
      return;
    }
    now_ = now;
    update_title();
    if (have_frame_) window_.show(last_frame_);
    pacer_.start(now);
  }

  void part_started(std::string_view part) override {
    part_ = part;
    part_start_ = now_;
    update_title();
  }

  void show_ended() override {
    if (!seek_) window_.close();
    audio_.close();
  }

  std::optional<StartAt> take_seek() override {
    stop_code_.reset();
    return std::exchange(seek_, std::nullopt);
  }

  bool wants_frames() const override { return true; }

  void frame_shown(const Frame& frame) override {
    // Kept for the screenshot key, and shown once the window opens.
    last_frame_ = frame;
    have_frame_ = true;
    window_.show(frame);
  }

  void audio_format(const pc::AudioFormat& format) override {
    // A run that is ending for want of a window does not look for sound.
    if (!stop_code_) audio_.set_format(format);
  }
  void audio_samples(std::span<const uint8_t> bytes) override { audio_.queue(bytes); }

  std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) override {
    now_ = now;
    if (now / pc::kPicosPerSecond != title_second_ || (!note_.empty() && now >= note_until_)) {
      if (now >= note_until_) note_.clear();
      update_title();
    }
    const Pacer::Clock::time_point wall = Pacer::Clock::now();
    if (wall >= next_event_poll_) {
      read_events(machine);
      next_event_poll_ = wall + kEventPollInterval;
    }
    if (paused_) wait_while_paused(machine, now);
    const std::chrono::nanoseconds delay = pacer_.delay(now, audio_.queued());
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    return stop_code_;
  }

 private:
  void read_events(pc::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(machine, event);
  }

  // The virtual clock stands still and the sound holds until the pause key
  // comes again, the run is ended, or a stop signal arrives.
  void wait_while_paused(pc::Machine& machine, pc::Picos now) {
    audio_.pause(true);
    update_title();
    SDL_Event event;
    while (paused_ && !stop_code_ && !signals_.raised()) {
      if (SDL_WaitEventTimeout(&event, kPauseWaitMs) != 0) handle(machine, event);
    }
    paused_ = false;
    update_title();
    audio_.pause(false);
    // The pace goes on from here at once, neither racing to make up the
    // pause nor sleeping it off.
    pacer_.start(now);
  }

  void handle(pc::Machine& machine, const SDL_Event& event) {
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

  void key(pc::Machine& machine, const SDL_KeyboardEvent& event) {
    const bool pressed = event.type == SDL_KEYDOWN;
    const SDL_Scancode code = event.keysym.scancode;
    const bool alt_enter = code == SDL_SCANCODE_RETURN && (event.keysym.mod & KMOD_ALT) != 0;
    // F11, Alt+Enter, F12 and Pause belong to the window, not to the
    // emulated keyboard.
    if (code == SDL_SCANCODE_F11 || alt_enter) {
      if (pressed && event.repeat == 0) window_.toggle_fullscreen();
      return;
    }
    if (code == SDL_SCANCODE_F12) {
      if (pressed && event.repeat == 0 && have_frame_) save_screenshot_here();
      return;
    }
    if (code == SDL_SCANCODE_PAUSE) {
      if (pressed && event.repeat == 0) paused_ = !paused_;
      return;
    }
    if (is_seek_key(code)) {
      if (pressed && event.repeat == 0 && seekable_ && !seek_) {
        seek_ = seek_target(code);
        if (seek_) stop_code_ = kWindowClosedExitCode;
      }
      return;
    }
    const Set1Key set1 = set1_key(code);
    if (set1.make == 0) return;
    // Held keys repeat as the keyboard's typematic does: make codes again.
    send_key(machine, set1, pressed);
  }

  static bool is_seek_key(SDL_Scancode code) {
    return code == SDL_SCANCODE_LEFT || code == SDL_SCANCODE_RIGHT || code == SDL_SCANCODE_HOME ||
           code == SDL_SCANCODE_PAGEUP || code == SDL_SCANCODE_PAGEDOWN;
  }

  // Where a seek key goes from the moment played: 5 s back or on, the start,
  // the next part, the part's start or the one before (nothing after the
  // last part).
  std::optional<StartAt> seek_target(SDL_Scancode code) const {
    const std::span<const intro::ShowEntry> show = intro::show_order();
    size_t current = show.size();
    for (size_t i = 0; i < show.size(); ++i) {
      if (show[i].name == part_) current = i;
    }
    switch (code) {
      case SDL_SCANCODE_LEFT: return std::max<pc::Picos>(0, now_ - kSeekStep);
      case SDL_SCANCODE_RIGHT: return now_ + kSeekStep;
      case SDL_SCANCODE_HOME: return pc::Picos{0};
      case SDL_SCANCODE_PAGEDOWN:
        if (current == show.size()) return std::string(show.front().name);
        if (current + 1 < show.size()) return std::string(show[current + 1].name);
        return std::nullopt;
      case SDL_SCANCODE_PAGEUP:
        if (current == show.size()) return pc::Picos{0};
        if (now_ - part_start_ >= kPartRestart) return std::string(show[current].name);
        return current == 0 ? StartAt{pc::Picos{0}} : StartAt{std::string(show[current - 1].name)};
      default: return std::nullopt;
    }
  }

  void save_screenshot_here() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error) {
      errors_ << "intro: cannot save a screenshot: " << error.message() << "\n";
      return;
    }
    if (const std::optional<std::filesystem::path> saved =
            save_screenshot(last_frame_, here, errors_)) {
      errors_ << "intro: saved " << saved->filename().string() << "\n";
      note_ = "saved " + saved->filename().string();
      note_until_ = now_ + kNoteShown;
      update_title();
    }
  }

  void update_title() {
    title_second_ = now_ / pc::kPicosPerSecond;
    window_.set_title(window_title(part_, now_, paused_, note_));
  }

  SdlSession sdl_;
  SdlWindow::Look look_;
  const StopSignals& signals_;
  std::ostream& errors_;
  const bool seekable_;
  std::string part_;
  pc::Picos part_start_ = 0;
  // What the title says besides, until virtual time `note_until_`.
  std::string note_;
  pc::Picos note_until_ = 0;
  pc::Picos now_ = 0;
  // The whole second of virtual time the title shows.
  int64_t title_second_ = -1;
  std::optional<StartAt> seek_;
  bool paused_ = false;
  SdlWindow window_;
  SdlAudio audio_;
  Pacer pacer_;
  Frame last_frame_;
  bool have_frame_ = false;
  Pacer::Clock::time_point next_event_poll_{};
  std::optional<int> stop_code_;
};

}  // namespace

std::unique_ptr<Frontend> make_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors) {
  return std::make_unique<LiveFrontend>(options, signals, errors);
}

}  // namespace frontend

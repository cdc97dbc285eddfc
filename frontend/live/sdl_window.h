// The window that shows the emulated screen. The 320 x 200 picture fills an
// area of the window that the scaling chooses (by default a 4:3 one, a VGA
// monitor's aspect, so its pixels are a little taller than wide, letterboxed
// in whatever size the window has). With a GPU it is scaled sharply: first
// by whole multiples with nearest pixels, then smoothly down to the area, so
// that rows stay even at any size. Drawn on the CPU it takes nearest pixels
// in one pass, scaled once per change. The linear filter scales the picture
// smoothly in one pass instead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "frontend/session/frame.h"
#include "frontend/session/picture_area.h"

namespace frontend {

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  struct Look {
    // The window measures 320 x 240 times this, or times the largest scale
    // that fits the display's usable area (said on `errors` as it opens).
    int scale = 3;
    bool fullscreen = false;
    Scaling scaling = Scaling::kAspect;
    bool linear_filter = false;
  };

  // False, after a message on `errors`, if the window cannot be made.
  bool open(const Look& look, std::ostream& errors);
  void close();
  bool is_open() const { return window_ != nullptr; }
  Uint32 id() const { return SDL_GetWindowID(window_); }

  void show(const Frame& frame);
  // Draws the last picture again (after the window was exposed or resized).
  void redraw();
  // With a window manager by SDL's fullscreen; without one, which would
  // ignore that, by moving and sizing the window over the whole display.
  void toggle_fullscreen();
  void set_title(const std::string& title);

 private:
  SDL_Rect picture_area() const;
  void draw_on_gpu(const SDL_Rect& area);
  void draw_on_cpu(const SDL_Rect& area);
  bool fit_scaled_texture(const SDL_Rect& area);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Look look_;
  // The renderer draws on the CPU and the picture is scaled there.
  bool scaled_on_cpu_ = false;
  // With a GPU 320 x 200, as the VGA shows it; on the CPU the area's size.
  SDL_Texture* picture_ = nullptr;
  int picture_width_ = 0;
  int picture_height_ = 0;
  SDL_Texture* scaled_ = nullptr;  // whole multiples of the picture, nearest pixels
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  std::vector<Uint32> source_;  // the picture in ARGB
  bool stale_ = true;           // on the CPU: the texture is behind source_
  // Without a window manager, fullscreen is a window over the whole display,
  // and the windowed place and size it came from.
  bool covering_display_ = false;
  SDL_Rect windowed_{};
};

}  // namespace frontend

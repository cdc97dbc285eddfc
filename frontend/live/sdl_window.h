// The window that shows the emulated screen. The 320 x 200 picture fills an
// area of the window that the scaling chooses (by default a 4:3 one, a VGA
// monitor's aspect, so its pixels are a little taller than wide, letterboxed
// in whatever size the window has). It goes to the renderer as one streaming
// texture, which the renderer scales. With a GPU it is scaled sharply: first
// by whole multiples with nearest pixels, then smoothly down to the area, so
// that rows stay even at any size. SDL's software renderer scales it in one
// pass with nearest pixels, and clears the bars beside it only when the area
// moves. The linear filter scales the picture smoothly in one pass instead.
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
  // Draws the picture, and the whole window too when asked or when the area
  // has moved.
  void draw(bool whole_window);
  bool fit_scaled_texture(const SDL_Rect& area);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Look look_;
  // SDL's software renderer draws on the CPU.
  bool drawn_on_cpu_ = false;
  SDL_Texture* picture_ = nullptr;  // 320 x 200, as the VGA shows it
  SDL_Texture* scaled_ = nullptr;   // with a GPU: whole multiples of the picture, nearest pixels
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  std::vector<Uint32> source_;  // the picture in RGB
  SDL_Rect drawn_area_{};       // where the last picture went
  // Without a window manager, fullscreen is a window over the whole display,
  // and the windowed place and size it came from.
  bool covering_display_ = false;
  SDL_Rect windowed_{};
};

}  // namespace frontend

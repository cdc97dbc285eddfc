/*
 * Turns palette-indexed frames into pixels in an SDL window. open() makes the window and its
 * renderer and settles, for as long as the window lives, whether drawing goes through
 * draw_on_gpu() or draw_on_cpu(). show() converts a frame into source_ and calls redraw(), which
 * works out the picture's area afresh, draws into it and presents, so a resize needs no new frame.
 * On the CPU path show() just marks the texture stale, and the next redraw() scales it. close()
 * returns the object to its unopened state.
 */
#include "frontend/live/sdl_window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string_view>

#include "frontend/live/x11_connection.h"

namespace frontend {

namespace {

// The base size is 4:3 although the frame has 200 rows, so at scale 3 the window is 960 x 720 and
// the rows are stretched.
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;
constexpr unsigned kGlRenderer = 0x1F01;  // glGetString(GL_RENDERER)

// Whether an OpenGL renderer draws on the CPU (a machine without a GPU, a
// virtual display): SDL's own software renderer costs far less CPU then.
bool gl_draws_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // The prefix also matches SDL's OpenGL ES renderers, such as "opengles2".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name =
      get_string != nullptr ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (name == nullptr) return false;
  const std::string_view gl_renderer(name);
  for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (gl_renderer.find(software) != std::string_view::npos) return true;
  }
  return false;
}

SDL_Renderer* make_renderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  // A renderer the user named (SDL_RENDER_DRIVER) is kept.
  if (renderer == nullptr || std::getenv("SDL_RENDER_DRIVER") != nullptr ||
      !gl_draws_in_software(renderer)) {
    return renderer;
  }
  // SDL allows one renderer per window, so the first must go before the second is made.
  SDL_DestroyRenderer(renderer);
  // Keeps SDL from putting the software renderer's window surface on screen through a 3D renderer,
  // which would bring the costly OpenGL back.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

bool is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The largest scale up to `asked` whose window fits the display's usable
// area (the whole display less its panels), at least 1; `asked` when the
// area is not known.
int fitting_scale(int asked, std::ostream& errors) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return asked;
  // On a 1024 x 768 area, an asked 4 needs 1280 x 960 and drops to 3, which needs 960 x 720. The
  // loop stops at 1 even if that does not fit.
  int scale = asked;
  while (scale > 1 && (kBaseWidth * scale > usable.w || kBaseHeight * scale > usable.h)) --scale;
  if (scale != asked) {
    errors << "intro: a window of --scale " << asked << " (" << kBaseWidth * asked << " x "
           << kBaseHeight * asked << ") does not fit the display (" << usable.w << " x " << usable.h
           << "); it opens at --scale " << scale << "\n";
  }
  return scale;
}

}  // namespace

// Expects the closed state: a failed SDL_CreateWindow is noticed below by renderer_ still being
// null.
bool SdlWindow::open(const Look& look, std::ostream& errors) {
  look_ = look;
  look_.scale = fitting_scale(look.scale, errors);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow("Quorvane intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kBaseWidth * look_.scale, kBaseHeight * look_.scale, flags);
  if (window_ != nullptr) renderer_ = make_renderer(window_);
  if (renderer_ != nullptr) {
    // A software renderer with the linear filter asked for takes the draw_on_gpu() path, where SDL
    // does the smoothing.
    scaled_on_cpu_ = is_software(renderer_) && !look.linear_filter;
    if (!scaled_on_cpu_) {
      picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   Frame::kWidth, Frame::kHeight);
    }
  }
  // On the CPU path a null picture_ is no failure here, since draw_on_cpu() creates it once the
  // area's size is known.
  if (renderer_ == nullptr || (!scaled_on_cpu_ && picture_ == nullptr)) {
    // The error is read before close(), whose SDL calls could replace it.
    errors << "intro: cannot open the window: " << SDL_GetError() << "\n";
    close();
    return false;
  }
  // Opaque black, so that the redraw() below has a defined picture before the first show().
  source_.assign(Frame::kWidth * Frame::kHeight, 0xFF000000u);
  if (!scaled_on_cpu_) {
    SDL_SetTextureScaleMode(picture_,
                            look.linear_filter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_UpdateTexture(picture_, nullptr, source_.data(), Frame::kWidth * sizeof(Uint32));
  }
  stale_ = true;
  // Fullscreen the way toggle_fullscreen chooses, which needs the window.
  if (look.fullscreen) toggle_fullscreen();
  redraw();
  return true;
}

void SdlWindow::close() {
  // Textures go before their renderer, because destroying a renderer frees its textures too. The
  // null checks and resets make a second call harmless.
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  scaled_ = nullptr;
  picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaled_width_ = scaled_height_ = 0;
  picture_width_ = picture_height_ = 0;
  // Otherwise the next window's first toggle would restore the old window's place.
  covering_display_ = false;
}

void SdlWindow::show(const Frame& frame) {
  if (!is_open()) return;
  // Each palette entry is packed once, rather than once per pixel; red 255 alone becomes
  // 0xFFFF0000.
  std::array<Uint32, 256> argb{};
  for (size_t index = 0; index < argb.size(); ++index) {
    const Rgb colour = frame.palette[index];
    argb[index] = 0xFF000000u | Uint32{colour.red} << 16 | Uint32{colour.green} << 8 | colour.blue;
  }
  std::transform(frame.pixels.begin(), frame.pixels.end(), source_.begin(),
                 [&argb](uint8_t index) { return argb[index]; });
  if (scaled_on_cpu_) {
    stale_ = true;
  } else {
    SDL_UpdateTexture(picture_, nullptr, source_.data(), Frame::kWidth * sizeof(Uint32));
  }
  redraw();
}

void SdlWindow::redraw() {
  if (!is_open()) return;
  const SDL_Rect area = picture_area();
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole window each time, which also paints the bars around the picture.
  SDL_RenderClear(renderer_);
  if (area.w > 0 && area.h > 0) {
    if (scaled_on_cpu_) {
      draw_on_cpu(area);
    } else {
      draw_on_gpu(area);
    }
  }
  SDL_RenderPresent(renderer_);
}

// For a 960 x 720 area the picture is first enlarged to 960 x 800, then shrunk smoothly to 720
// rows. If no scaled texture can be had, it is copied in one pass.
void SdlWindow::draw_on_gpu(const SDL_Rect& area) {
  if (!look_.linear_filter && fit_scaled_texture(area)) {
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &area);
  } else {
    SDL_RenderCopy(renderer_, picture_, nullptr, &area);
  }
}

void SdlWindow::draw_on_cpu(const SDL_Rect& area) {
  // The picture is scaled here, once per change, into a texture of the
  // area's size, which the renderer then only copies.
  if (picture_ == nullptr || area.w != picture_width_ || area.h != picture_height_) {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 area.w, area.h);
    if (picture_ == nullptr) return;
    picture_width_ = area.w;
    picture_height_ = area.h;
    // A new texture has no picture in it yet, even if source_ has not changed.
    stale_ = true;
  }
  void* locked = nullptr;
  int pitch = 0;
  // If the lock fails, stale_ stays set and the next redraw tries again.
  if (stale_ && SDL_LockTexture(picture_, nullptr, &locked, &pitch) == 0) {
    std::vector<int> columns(area.w);
    for (int x = 0; x < area.w; ++x) columns[x] = x * Frame::kWidth / area.w;
    const Uint32* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < area.h; ++y) {
      // Rows are stepped by pitch, which may be more than the width times four bytes.
      auto* out =
          reinterpret_cast<Uint32*>(static_cast<char*>(locked) + static_cast<ptrdiff_t>(y) * pitch);
      // With 720 output rows, rows 0 to 3 take source row 0 and rows 4 to 7 take row 1. Repeated
      // rows are copied whole from the one above.
      const int row = y * Frame::kHeight / area.h;
      if (row == previous_row) {
        std::memcpy(out, previous, area.w * sizeof(Uint32));
      } else {
        const Uint32* in = source_.data() + row * Frame::kWidth;
        for (int x = 0; x < area.w; ++x) out[x] = in[columns[x]];
        previous_row = row;
      }
      previous = out;
    }
    SDL_UnlockTexture(picture_);
    stale_ = false;
  }
  SDL_RenderCopy(renderer_, picture_, nullptr, &area);
}

void SdlWindow::toggle_fullscreen() {
  if (!is_open()) return;
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Tested first, because SDL's fullscreen flag is not set while the window merely covers the
  // display.
  if (covering_display_) {
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    covering_display_ = false;
  } else if (fullscreen || x11_window_manager_runs(window_) ||
             std::string_view(SDL_GetCurrentVideoDriver()) != "x11") {
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return;
    // The place and size are saved before the window is moved, for the next toggle to restore.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    covering_display_ = true;
  }
  redraw();
}

SDL_Rect SdlWindow::picture_area() const {
  int width = 0;
  int height = 0;
  // Asks for pixels rather than window units, as the two differ on a high-DPI display.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Area area = frontend::picture_area(width, height, look_.scaling);
  return {area.x, area.y, area.width, area.height};
}

void SdlWindow::set_title(const std::string& title) {
  if (is_open()) SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlWindow::fit_scaled_texture(const SDL_Rect& area) {
  if (!SDL_RenderTargetSupported(renderer_)) return false;
  // Rounds up to whole multiples, so the second step never enlarges: a 1000 x 750 area gives 1280
  // x 800.
  const int width = Frame::kWidth * std::max(1, (area.w + Frame::kWidth - 1) / Frame::kWidth);
  const int height = Frame::kHeight * std::max(1, (area.h + Frame::kHeight - 1) / Frame::kHeight);
  if (scaled_ != nullptr && width == scaled_width_ && height == scaled_height_) return true;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                              height);
  // The recorded size can be out of date here, but the null scaled_ makes the next call try again.
  if (scaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  scaled_width_ = width;
  scaled_height_ = height;
  return true;
}

}  // namespace frontend

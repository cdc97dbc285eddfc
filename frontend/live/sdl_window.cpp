#include "frontend/live/sdl_window.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace frontend {

namespace {
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;
}  // namespace

bool SdlWindow::open(int scale, bool fullscreen, std::ostream& errors) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Quorvane intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kBaseWidth * scale, kBaseHeight * scale, flags);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 Frame::kWidth, Frame::kHeight);
  }
  if (picture_ == nullptr) {
    errors << "intro: cannot open the window: " << SDL_GetError() << "\n";
    close();
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  pixels_.assign(Frame::kWidth * Frame::kHeight, 0xFF000000u);
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(), Frame::kWidth * sizeof(Uint32));
  redraw();
  return true;
}

void SdlWindow::close() {
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  scaled_ = nullptr;
  picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaled_width_ = scaled_height_ = 0;
}

void SdlWindow::show(const Frame& frame) {
  if (!is_open()) return;
  std::array<Uint32, 256> argb{};
  for (size_t index = 0; index < argb.size(); ++index) {
    const Rgb colour = frame.palette[index];
    argb[index] = 0xFF000000u | Uint32{colour.red} << 16 | Uint32{colour.green} << 8 | colour.blue;
  }
  std::transform(frame.pixels.begin(), frame.pixels.end(), pixels_.begin(),
                 [&argb](uint8_t index) { return argb[index]; });
  SDL_UpdateTexture(picture_, nullptr, pixels_.data(), Frame::kWidth * sizeof(Uint32));
  redraw();
}

void SdlWindow::redraw() {
  if (!is_open()) return;
  const SDL_Rect area = picture_area();
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (fit_scaled_texture(area)) {
    SDL_SetRenderTarget(renderer_, scaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &area);
  } else {
    SDL_RenderCopy(renderer_, picture_, nullptr, &area);
  }
  SDL_RenderPresent(renderer_);
}

void SdlWindow::toggle_fullscreen() {
  if (!is_open()) return;
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw();
}

SDL_Rect SdlWindow::picture_area() const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Rect area{0, 0, width, height};
  if (width * kAspectHeight > height * kAspectWidth) {
    area.w = height * kAspectWidth / kAspectHeight;
    area.x = (width - area.w) / 2;
  } else {
    area.h = width * kAspectHeight / kAspectWidth;
    area.y = (height - area.h) / 2;
  }
  return area;
}

bool SdlWindow::fit_scaled_texture(const SDL_Rect& area) {
  if (!SDL_RenderTargetSupported(renderer_) || area.w <= 0 || area.h <= 0) return false;
  const int width = Frame::kWidth * std::max(1, (area.w + Frame::kWidth - 1) / Frame::kWidth);
  const int height = Frame::kHeight * std::max(1, (area.h + Frame::kHeight - 1) / Frame::kHeight);
  if (scaled_ != nullptr && width == scaled_width_ && height == scaled_height_) return true;
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                              height);
  if (scaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  scaled_width_ = width;
  scaled_height_ = height;
  return true;
}

}  // namespace frontend

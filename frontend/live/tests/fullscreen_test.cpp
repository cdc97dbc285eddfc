// The window on an X server without a window manager (Xvfb): after every
// fullscreen toggle the picture fills the drawable, edge to edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "frontend/live/sdl_window.h"
#include "frontend/live/tests/x_server.h"
#include "frontend/session/frame.h"
// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace frontend {
namespace {

// A white picture with a red last row and column: a picture drawn larger
// than the drawable loses them.
Frame edged_frame() {
  Frame frame;
  frame.palette[1] = {255, 255, 255};
  frame.palette[2] = {255, 0, 0};
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      const bool edge = x == Frame::kWidth - 1 || y == Frame::kHeight - 1;
      frame.pixels[y * Frame::kWidth + x] = edge ? 2 : 1;
    }
  }
  return frame;
}

// Runs in a child process of the test (a death test's): SDL and the display
// libraries it loads keep allocations to the end that are not ours, and the
// child ends without LeakSanitizer's look at them.
class WindowOnXvfb {
 public:
  WindowOnXvfb(const std::string& display_name, bool fullscreen) { open(display_name, fullscreen); }
  ~WindowOnXvfb() {
    if (display_ != nullptr) XCloseDisplay(display_);
    window_.close();
    SDL_Quit();
  }

  void open(const std::string& display_name, bool fullscreen) {
    ::setenv("DISPLAY", display_name.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::ostringstream errors;
    SdlWindow::Look look;
    look.scale = 2;
    look.fullscreen = fullscreen;
    ASSERT_TRUE(window_.open(look, errors)) << errors.str();
    display_ = XOpenDisplay(display_name.c_str());
    ASSERT_NE(display_, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(window_.id()), &info));
    x_window_ = info.info.x11.window;
  }

  // The drawable's size as the server has it.
  std::pair<int, int> drawable_size() {
    XSync(display_, False);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display_, x_window_, &root, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
  }

  // Lets the window handle what the server sent, as the live run does, until
  // SDL's idea of the window's size is the server's (or a guard time has
  // passed, after which the check fails), then shows the picture.
  void settle() {
    const Uint64 give_up = SDL_GetTicks64() + 10'000;
    for (;;) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) window_.redraw();
      }
      int width = 0, height = 0;
      SDL_GetWindowSize(SDL_GetWindowFromID(window_.id()), &width, &height);
      if (std::pair(width, height) == drawable_size() || SDL_GetTicks64() > give_up) break;
      SDL_WaitEventTimeout(nullptr, 10);
    }
    window_.show(edged_frame());
  }

  // The drawable's size and whether the picture reaches all its edges: the
  // corners of the 4:3 area are red at the right and the bottom.
  void expect_picture_fills_the_drawable() {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(display_, x_window_, &root, &x, &y, &width, &height, &border, &depth));
    XImage* image = XGetImage(display_, x_window_, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The 4:3 area, letterboxed as the window draws it.
    int area_w = static_cast<int>(width), area_h = static_cast<int>(height);
    if (area_w * 3 > area_h * 4) {
      area_w = area_h * 4 / 3;
    } else {
      area_h = area_w * 3 / 4;
    }
    const int left = (static_cast<int>(width) - area_w) / 2;
    const int top = (static_cast<int>(height) - area_h) / 2;
    const auto pixel = [&](int px, int py) { return XGetPixel(image, px, py) & 0xFFFFFF; };
    EXPECT_EQ(pixel(left + area_w - 1, top + area_h / 2), 0xFF0000u) << width << "x" << height;
    EXPECT_EQ(pixel(left + area_w / 2, top + area_h - 1), 0xFF0000u) << width << "x" << height;
    EXPECT_EQ(pixel(left, top), 0xFFFFFFu) << width << "x" << height;
    EXPECT_EQ(pixel(left + area_w / 2, top + area_h / 2), 0xFFFFFFu) << width << "x" << height;
    XDestroyImage(image);
  }

  void toggle_fullscreen() { window_.toggle_fullscreen(); }

 private:
  SdlWindow window_;
  Display* display_ = nullptr;
  Window x_window_ = 0;
};

void toggle_and_check(const std::string& display_name, bool fullscreen) {
  WindowOnXvfb window(display_name, fullscreen);
  if (::testing::Test::HasFailure()) return;
  window.settle();
  window.expect_picture_fills_the_drawable();
  for (int toggle = 1; toggle <= 4; ++toggle) {
    window.toggle_fullscreen();
    window.settle();
    SCOPED_TRACE(toggle);
    window.expect_picture_fills_the_drawable();
  }
}

class NoWindowManager : public ::testing::TestWithParam<bool> {};

TEST_P(NoWindowManager, PictureFillsTheDrawableAfterEveryToggle) {
  if (!testing::have_xvfb()) GTEST_SKIP() << "no Xvfb";
  const testing::XServer server;
  ASSERT_FALSE(server.display().empty());
  EXPECT_EXIT(
      {
        toggle_and_check(server.display(), GetParam());
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Starts, NoWindowManager, ::testing::Values(false, true),
                         [](const auto& test) {
                           return std::string(test.param ? "Fullscreen" : "Windowed");
                         });

// A scale whose window is larger than the display (Xvfb's 1024 x 768) opens
// at the largest that fits, and says so.
struct ScaleCase {
  int asked;
  int opened;
};

class WindowScale : public ::testing::TestWithParam<ScaleCase> {};

void open_scaled(const std::string& display_name, const ScaleCase& scale) {
  ::setenv("DISPLAY", display_name.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::ostringstream errors;
  {
    SdlWindow window;
    SdlWindow::Look look;
    look.scale = scale.asked;
    ASSERT_TRUE(window.open(look, errors)) << errors.str();
    int width = 0, height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(window.id()), &width, &height);
    EXPECT_EQ(width, 320 * scale.opened);
    EXPECT_EQ(height, 240 * scale.opened);
  }
  SDL_Quit();
  if (scale.opened == scale.asked) {
    EXPECT_EQ(errors.str(), "");
  } else {
    EXPECT_EQ(errors.str(), "intro: a window of --scale " + std::to_string(scale.asked) + " (" +
                                std::to_string(320 * scale.asked) + " x " +
                                std::to_string(240 * scale.asked) +
                                ") does not fit the display (1024 x 768); it opens at --scale " +
                                std::to_string(scale.opened) + "\n");
  }
}

TEST_P(WindowScale, IsTheLargestThatFitsTheDisplay) {
  if (!testing::have_xvfb()) GTEST_SKIP() << "no Xvfb";
  const testing::XServer server;
  ASSERT_FALSE(server.display().empty());
  EXPECT_EXIT(
      {
        open_scaled(server.display(), GetParam());
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScale,
                         ::testing::Values(ScaleCase{2, 2}, ScaleCase{3, 3}, ScaleCase{4, 3},
                                           ScaleCase{8, 3}),
                         [](const auto& test) {
                           return "Asked" + std::to_string(test.param.asked);
                         });

}  // namespace
}  // namespace frontend

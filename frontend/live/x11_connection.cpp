#include "frontend/live/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "frontend/session/abrupt_end.h"

namespace frontend {

namespace {

// Xlib ends the process itself should this return.
extern "C" int on_connection_broken(Display*) {
  end_abruptly(1,
               "intro: the connection to the X display broke (the server is gone, or the "
               "program's client was killed); stopping");
}

// Without a window manager another client can destroy the window; every
// request on it fails then.
extern "C" int on_request_failed(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    end_abruptly(1, "intro: the window was destroyed by another X client; stopping");
  }
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  end_abruptly(1, std::string("intro: an X request failed (") + text + "); stopping");
}

}  // namespace

void watch_x11_connection() {
  XSetIOErrorHandler(on_connection_broken);
  XSetErrorHandler(on_request_failed);
}

namespace {

// The X display of `window`, or nullptr if it is not on X.
Display* x11_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

bool x11_lacks_direct_rendering(SDL_Window* window) {
  Display* display = x11_display(window);
  if (display == nullptr) return false;
  int opcode = 0, event = 0, error = 0;
  return !XQueryExtension(display, "DRI3", &opcode, &event, &error) &&
         !XQueryExtension(display, "DRI2", &opcode, &event, &error);
}

bool x11_window_manager_runs(SDL_Window* window) {
  Display* display = x11_display(window);
  if (display == nullptr) return false;
  // A window manager names a window of its own on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool named = status == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace frontend

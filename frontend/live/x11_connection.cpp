#include "frontend/live/x11_connection.h"

#include <X11/Xlib.h>

#include <string>

#include "frontend/abrupt_end.h"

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

}  // namespace frontend

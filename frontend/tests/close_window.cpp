// For the live smoke run: waits until the intro's window is on the X display,
// lets it run for a while, then asks it to close as a window manager would
// (WM_DELETE_WINDOW). Exits 0 after sending the request, or when the window
// came and went by itself; 1 when it never appeared.
//
// Usage: close_window TITLE APPEAR_SECONDS RUN_SECONDS
//        close_window TITLE APPEAR_SECONDS --wait  (only waits for the window)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

Window find_window(Display* display, Window under, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, under, &name) != 0 && name != nullptr) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return under;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    found = find_window(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: close_window TITLE APPEAR_SECONDS RUN_SECONDS|--wait\n");
    return 2;
  }
  const bool wait_only = std::strcmp(argv[3], "--wait") == 0;
  const char* title = argv[1];
  using Clock = std::chrono::steady_clock;
  const auto appear_by = Clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  Display* display = nullptr;
  Window window = 0;
  while (window == 0 && Clock::now() < appear_by) {
    if (display == nullptr) display = XOpenDisplay(nullptr);
    if (display != nullptr) window = find_window(display, DefaultRootWindow(display), title);
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (window == 0) {
    std::fprintf(stderr, "close_window: no window \"%s\" appeared\n", title);
    return 1;
  }
  if (wait_only) return 0;
  const auto close_at = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
  while (Clock::now() < close_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (find_window(display, DefaultRootWindow(display), title) == 0) return 0;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

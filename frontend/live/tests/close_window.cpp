// For the live smoke run: asks the windows of one process to close, as a
// window manager would (WM_DELETE_WINDOW), again and again until that process
// has ended. Before each request the windows are found again by their
// _NET_WM_PID, so a window that came and went meanwhile does no harm, and X
// errors (a window gone between finding it and asking it) are ignored.
// Exits 0 once the process has ended; 1 when the display cannot be opened or
// the process still runs after two minutes.
//
// Usage: close_window PID
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int ignore_error(Display*, XErrorEvent*) { return 0; }

// Whether the process still runs: it has ended once it is gone or a zombie
// that its parent has not waited for yet.
bool running(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= line.size()) return false;
  const char state = line[name_end + 2];
  return state != 'Z' && state != 'X';
}

long window_pid(Display* display, Window window, Atom net_wm_pid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

void find_windows(Display* display, Window under, Atom net_wm_pid, long pid,
                  std::vector<Window>& found) {
  if (window_pid(display, under, net_wm_pid) == pid) found.push_back(under);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) find_windows(display, children[i], net_wm_pid, pid, found);
  if (children != nullptr) XFree(children);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atol(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: close_window PID\n");
    return 2;
  }
  const long pid = std::atol(argv[1]);
  XSetErrorHandler(ignore_error);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "close_window: cannot open the display\n");
    return 1;
  }
  const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (running(pid)) {
    if (std::chrono::steady_clock::now() > give_up) {
      std::fprintf(stderr, "close_window: process %ld still runs\n", pid);
      XCloseDisplay(display);
      return 1;
    }
    std::vector<Window> windows;
    find_windows(display, DefaultRootWindow(display), net_wm_pid, pid, windows);
    for (const Window window : windows) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(delete_window);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
    }
    XSync(display, False);
    // The pace of the requests, not a wait for anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XCloseDisplay(display);
  return 0;
}

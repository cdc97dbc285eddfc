// When SDL shows the window on an X display, Xlib would end the process on
// its own, with nothing cleaned up, when the connection to the X server
// breaks (the server gone, the intro's client killed) or a request fails
// (the window destroyed by another client, without a window manager to keep
// it). Instead the run ends with exit code 1 and a message of ours, after
// the cleanups of end_abruptly.
#pragma once

#include <SDL.h>

namespace frontend {

// Call after SDL has opened its connection: the handlers replace SDL's, and
// SDL's temporary handlers of its own come back to these.
void watch_x11_connection();

// Whether a window manager runs on the X display of `window` (one that
// follows the freedesktop conventions, as every current one does). Without
// one, nothing acts on a request for fullscreen. False if the window is not
// on X.
bool x11_window_manager_runs(SDL_Window* window);

// Whether the window is on an X display that offers no direct rendering
// (neither DRI3 nor DRI2, as on Xvfb): OpenGL can only draw on the CPU
// there. False if the window is not on X.
bool x11_lacks_direct_rendering(SDL_Window* window);

}  // namespace frontend

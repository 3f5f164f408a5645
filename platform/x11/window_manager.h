// Whether a window manager looks after the windows of an X display.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform::x11 {

// A manager owns the screen's WM_Sn selection (ICCCM) or names its check
// window in _NET_SUPPORTING_WM_CHECK on the root (EWMH).
bool windowManagerRuns(Display* display, int screen);

// The same for an SDL window's display; windows that are not on X11 are
// taken to have one.
bool windowManagerRuns(SDL_Window* window);

}  // namespace platform::x11

// Whether a window manager looks after the windows of an SDL window's X display.
#pragma once

#include <SDL.h>

namespace platform::x11 {

// An EWMH window manager announces itself with _NET_SUPPORTING_WM_CHECK on
// the root window. Windows that are not on X11 are taken to have one.
bool windowManagerRuns(SDL_Window* window);

}  // namespace platform::x11

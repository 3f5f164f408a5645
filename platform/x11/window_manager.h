// Whether a window manager looks after the windows of an X display.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// A manager owns the screen's WM_Sn selection (ICCCM) or names its check
// window in _NET_SUPPORTING_WM_CHECK on the root (EWMH).
bool windowManagerRuns(Display* display, int screen);

}  // namespace platform::x11

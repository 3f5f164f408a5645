// Whether a window manager looks after the windows of an X display.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// A manager owns the screen's WM_Sn selection (ICCCM) or names its check
// window in _NET_SUPPORTING_WM_CHECK on the root (EWMH), a window that
// exists and names itself there.
bool windowManagerRuns(Display* display, int screen);

// Asks the window manager to show the window full screen (EWMH). SDL's own
// request does nothing once it takes the window to be full screen, as it
// does for one that had no manager to ask. Again: out of full screen and
// back in, so that a manager that keeps the size it gave (icewm after the
// screen's size changed) fits it to the monitor as it is now.
void askForFullScreen(Display* display, unsigned long window, bool again = false);

// Asks the window manager to raise the window and give it the focus
// (_NET_ACTIVE_WINDOW), as a pager does on the user's behalf.
void askForActivation(Display* display, unsigned long window);

// Asks every manager that may come to show the window without a frame or
// a title bar (_MOTIF_WM_HINTS, which fluxbox and others read when they
// take a window over). SDL sets it for a borderless window only where the
// atom already exists, that is where a manager ran before.
void askForNoDecoration(Display* display, unsigned long window);

}  // namespace platform::x11

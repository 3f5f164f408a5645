// Whether a window manager looks after the windows of an X display.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// A manager owns the screen's WM_Sn selection (ICCCM) or names its check
// window in _NET_SUPPORTING_WM_CHECK on the root (EWMH), a window that
// exists and names itself there.
bool windowManagerRuns(Display* display, int screen);

// Asks the window manager to show the window full screen (EWMH), or no
// longer. SDL's own request does nothing once it takes the window to be
// full screen, as it does for one that had no manager to ask.
void askForFullScreen(Display* display, unsigned long window, bool on = true);

// Asks the window manager to raise the window and give it the focus
// (_NET_ACTIVE_WINDOW), as a pager does on the user's behalf.
void askForActivation(Display* display, unsigned long window);

// Drops the window's size limits (WM_NORMAL_HINTS): SDL gives a window
// that may not be resized the size it was made at as both its least and its
// largest, and managers that keep to them (metacity) then neither resize it
// for a new screen size nor make it full screen.
void allowAnySize(Display* display, unsigned long window);

// Asks every manager that may come to show the window without a frame or
// a title bar (_MOTIF_WM_HINTS, which fluxbox and others read when they
// take a window over). SDL sets it for a borderless window only where the
// atom already exists, that is where a manager ran before.
void askForNoDecoration(Display* display, unsigned long window);

}  // namespace platform::x11

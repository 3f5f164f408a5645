// The layer's host when a saver daemon hands the program a window to draw
// in: one display, the size of that window, shown there through the X
// server. No window of our own, no cursor, no input: the daemon owns the
// keyboard and the pointer and ends the saver with SIGTERM.
//
// Plain Xlib on a connection of our own, shown through the same presented
// window (platform/x11) as our own windows, rather than SDL over the
// foreign window: SDL would set properties and a cursor on the daemon's
// window, selects no resize or expose events there, and its event dispatch
// dies with BadWindow when the daemon destroys the window right after
// SIGTERM.
#pragma once

#include "platform/desktop/desktop_options.h"
#include "platform/host/host.h"

namespace platform::hosted {

// The host drawing in the daemon's window the options name (or the root
// window), its frames scaled the way they ask; it catches the end signals
// from now on. None (exit status 2) where that window cannot be reached or
// used, or Xlib could not read the authority file to its end (it would
// read an endless one for ever).
MadeHost makeDaemonWindowHost(const desktop::DesktopOptions& options);

}  // namespace platform::hosted

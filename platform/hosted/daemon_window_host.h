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

#include "platform/host/host.h"
#include "platform/x11/frame_presenter.h"

#include <memory>

namespace platform::hosted {

class DaemonWindow;

// Makes the daemon's window host the program's host, drawing in the
// window, its frames scaled the way asked for.
void hostInDaemonWindow(std::unique_ptr<DaemonWindow> window, x11::Scaling scaling);

// The daemon's window host once hostInDaemonWindow has run, else null.
Host* daemonWindowHost();

}  // namespace platform::hosted

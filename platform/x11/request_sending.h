// Sending what Xlib holds for the server without reading the connection.
// XFlush reads it too, and right after a frame's requests the server has
// not answered yet: one system call a frame that finds nothing.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

void sendRequests(Display* display);

}  // namespace platform::x11

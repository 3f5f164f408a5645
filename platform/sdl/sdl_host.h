// The real desktop through SDL2: full-screen windows of our own.
#pragma once

#include "platform/desktop/desktop_options.h"
#include "platform/host/host.h"

namespace platform::sdl {

// The host on the X display the options name. None (exit status 0, as for
// any display that cannot be opened) where Xlib could not read the
// authority file to its end: it would read an endless one for ever.
MadeHost makeSdlHost(const desktop::DesktopOptions& options);

}  // namespace platform::sdl

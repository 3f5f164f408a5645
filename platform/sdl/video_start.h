// Starting SDL's video on the desktop the environment names, and ending the
// process when that desktop goes away.
#pragma once

#include "platform/desktop/desktop_options.h"

namespace platform::sdl {

// Starts SDL's video on the X display the options name (DISPLAY), with SDL's X11 driver
// whatever SDL_VIDEODRIVER says, so no other driver's probe speaks to the
// user. Where it cannot be reached, writes one line naming the display and
// why, and returns false.
bool startVideo(const desktop::DesktopOptions& options);

}  // namespace platform::sdl

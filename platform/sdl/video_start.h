// Starting SDL's video on the desktop the environment names, and ending the
// process when that desktop goes away.
#pragma once

namespace platform::sdl {

// Starts SDL's video on the X display DISPLAY names, with SDL's X11 driver
// whatever SDL_VIDEODRIVER says, so no other driver's probe speaks to the
// user. Where it cannot be reached, writes one line naming the display and
// why, and returns false.
bool startVideo();

}  // namespace platform::sdl

// Starting SDL's video on the desktop the environment names, and ending the
// process when that desktop goes away.
#pragma once

namespace platform::sdl {

// Starts SDL's video with the driver of the desktop the environment names:
// X11 where DISPLAY is set, else Wayland where WAYLAND_DISPLAY is (an
// explicit SDL_VIDEODRIVER still wins), so no other driver's probe speaks
// to the user. Where none can be reached, writes one line naming the
// display and why, and returns false.
bool startVideo();

}  // namespace platform::sdl

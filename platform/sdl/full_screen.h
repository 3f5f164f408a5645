// Makes a window cover its display the quickest way the desktop allows.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// A borderless window at the display's bounds already covers it where no
// window manager runs (a bare X server such as Xvfb); there SDL's own
// full-screen request would wait about 100 ms for a manager's answer that
// never comes. Where a manager runs, it is asked for full screen as usual.
void makeFullScreen(SDL_Window* window);

}  // namespace platform::sdl

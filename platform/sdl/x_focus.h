// With no window manager on an X desktop, nobody hands the input focus on
// when the focused window goes away: a second saver that ended leaves it on
// nothing, and the saver left on top would never see a key again.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Gives the window the input focus when the desktop has no window manager,
// the focus is on no window at all and the window is the topmost one shown
// (as a desktop's manager would give it to the window now on top).
void takeAbandonedFocus(SDL_Window* window);

}  // namespace platform::sdl

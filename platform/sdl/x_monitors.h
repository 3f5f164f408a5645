// The monitors of an X desktop change while the saver runs (xrandr: a new
// screen size, a monitor added or switched off). RandR tells every client
// that asks; the saver's windows then cover the monitors as they are now.
// SDL keeps those notifications to itself, so a connection of our own asks
// for them.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// Starts watching the monitors of the window's X screen.
void watchMonitors(SDL_Window* window);

// Takes the notifications that arrived, without waiting; after any, the
// saver's windows are fitted to the monitors switched on now. Returns
// whether any came.
bool followMonitors();

// Ends the watch (its connection is closed).
void stopWatchingMonitors();

}  // namespace platform::sdl

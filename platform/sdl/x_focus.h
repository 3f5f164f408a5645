// The saver window's hold on the keyboard focus on an X desktop. Nobody
// hands the focus back to it when another program takes it, when the
// focused window goes (without a window manager), or when a window manager
// starts or ends under it: the saver takes it back itself, as long as its
// window is the one on top.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>
#include <set>

namespace platform::sdl {

// Gives the window the input focus when the desktop has no window manager,
// the focus is on no window at all and the window is the topmost one shown
// (as a desktop's manager would give it to the window now on top).
void takeAbandonedFocus(SDL_Window* window);

// Whether the window is really in the background: not shown where no
// window manager runs, or other windows shown over all of it (one over a
// part, as a notification or a dialog is, leaves it in front, and so does
// a manager hiding it). Windows not on X are never taken to be.
bool inBackground(SDL_Window* window);

// Asks for the focus back for the window on top that lost it: from the
// window manager where one runs (_NET_ACTIVE_WINDOW), else by taking it.
void reclaimFocus(SDL_Window* window);

// A window manager taking the saver's windows over or letting them go, as
// the X events on them (SDL_SYSWMEVENT) tell: one taking a window over
// makes it full screen its way (no title bar), one letting it go leaves it
// covering its monitor again (refit puts it back over its monitor).
// windowOf finds the SDL window of ours that an X window is, or null.
class WindowManagerWatch {
public:
    void follow(const SDL_SysWMmsg& message,
                const std::function<SDL_Window*(unsigned long)>& windowOf,
                const std::function<void(SDL_Window*)>& refit);

private:
    std::set<unsigned long> managed_;  // the X windows a manager holds in frames
};

}  // namespace platform::sdl

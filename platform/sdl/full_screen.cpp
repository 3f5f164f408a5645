#include "platform/sdl/full_screen.h"

#include "platform/x11/window_manager.h"

#include <SDL_syswm.h>

namespace platform::sdl {
namespace {

// Windows that are not on X11 are taken to have a manager.
bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    return x11::windowManagerRuns(info.info.x11.display, DefaultScreen(info.info.x11.display));
}

}  // namespace

void makeFullScreen(SDL_Window* window) {
    if (windowManagerRuns(window)) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace platform::sdl

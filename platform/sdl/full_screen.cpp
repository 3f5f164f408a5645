#include "platform/sdl/full_screen.h"

#include "platform/x11/window_manager.h"

namespace platform::sdl {

void makeFullScreen(SDL_Window* window) {
    if (x11::windowManagerRuns(window))
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace platform::sdl

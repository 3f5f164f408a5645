/*
 * Hands the visual to SDL as a hint, which SDL reads when it creates a window, so it must be set
 * before then.
 */
#include "platform/sdl/window_visual.h"

#include "platform/x11/visual_layout.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform::sdl {

void chooseWindowVisual() {
    if (std::getenv("SDL_VIDEO_X11_VISUALID") || SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID))
        return;
    const unsigned long visual = x11::bestWindowVisual();
    if (!visual) return;
    char id[32];
    // Visual 33 becomes "0x21".
    std::snprintf(id, sizeof id, "0x%lx", visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
}

}  // namespace platform::sdl

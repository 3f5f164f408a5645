#include "platform/sdl/named_screen.h"

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform::sdl {

void keepToTheNamedScreen() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;  // SDL's own connect says why
    if (ScreenCount(display) > 1) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    XCloseDisplay(display);
}

}  // namespace platform::sdl

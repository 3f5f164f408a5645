#include "platform/sdl/named_screen.h"

#include "platform/x11/display_open.h"

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform::sdl {

bool keepToTheNamedScreen(std::string& refusal) {
    Display* display = x11::openDisplay(nullptr, refusal);
    // Where the server said nothing (none there), SDL tries and says so.
    if (!display) return refusal.empty();
    if (ScreenCount(display) > 1) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    XCloseDisplay(display);
    return true;
}

}  // namespace platform::sdl

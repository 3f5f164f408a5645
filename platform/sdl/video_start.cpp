#include "platform/sdl/video_start.h"

#include "platform/desktop/resource_shortage.h"
#include "platform/desktop/say.h"
#include "platform/sdl/named_screen.h"
#include "platform/x11/x_errors.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::sdl {

bool startVideo(const desktop::DesktopOptions& options) {
    // SDL's own Wayland driver is never used: the saver has a Wayland host
    // of its own, and SDL is its host on X alone (Xwayland included).
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    const std::string x11 = options.xDisplay;
    if (x11.empty()) {
        desktop::say("%s",
                     options.desktop.empty()
                         ? "no desktop to show on: neither DISPLAY nor WAYLAND_DISPLAY nor "
                           "WAYLAND_SOCKET is set"
                         : "no X desktop to show on: DISPLAY is not set (MAREVO_DESKTOP=x11)");
        return false;
    }
    const std::string failure = "cannot open display " + x11;
    std::string refusal;
    if (!keepToTheNamedScreen(refusal)) {
        desktop::say("%s: %s", failure.c_str(), refusal.c_str());
        return false;
    }
    // Without a session bus, SDL's D-Bus start-up (for input methods and
    // screen-saver inhibition, neither of which the saver uses) has libdbus
    // launch a bus of its own through dbus-launch, whose daemon outlives the
    // saver. An address that refuses every connection keeps it from that.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    x11::endOnLostConnections();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        desktop::endIfOutOfResources(SDL_GetError());
        desktop::say("%s", failure.c_str());
        return false;
    }
    if (SDL_GetNumVideoDisplays() <= 0) {
        // A server that went away (or reset) while SDL asked about it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        desktop::say("%s: it reports no screens", failure.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::sdl

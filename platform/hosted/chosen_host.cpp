// The desktop saver's host: the daemon's window when one was handed over;
// else our own surfaces on the Wayland compositor that WAYLAND_DISPLAY
// names (also where DISPLAY is set too: Xwayland cannot place a window per
// output); else windows of our own on X through SDL. MAREVO_DESKTOP=x11
// keeps to X where both are there.
#include "platform/hosted/hosted_host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/wayland/wayland_host.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

Host& desktopHost() {
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (!wayland.empty() && environment("MAREVO_DESKTOP") != "x11") {
        const std::string present = environment("MAREVO_PRESENT");
        return wayland::waylandHost(wayland, present == "server"    ? wayland::Scaling::byCompositor
                                             : present == "surface" ? wayland::Scaling::here
                                                                    : wayland::Scaling::suited);
    }
    return sdl::sdlHost();
}

}  // namespace

Host& host() {
    if (Host* hosted = hosted::hostedHost()) return *hosted;
    static Host& chosen = desktopHost();
    return chosen;
}

}  // namespace platform

#include "platform/entry/chosen_host.h"

#include "platform/hosted/daemon_window_host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/wayland/wayland_host.h"

namespace platform {
namespace {

// Null until chooseDesktopHost runs; host() falls back to SDL while it is.
Host* desktopHost = nullptr;

wayland::Scaling waylandScaling(x11::Scaling scaling) {
    switch (scaling) {
        case x11::Scaling::byServer:
            return wayland::Scaling::byCompositor;
        case x11::Scaling::here:
            return wayland::Scaling::here;
        default:
            return wayland::Scaling::suited;
    }
}

}  // namespace

void entry::chooseDesktopHost(const DesktopOptions& options) {
    if (onWayland(options))
        desktopHost = &wayland::waylandHost(options.waylandDisplay, options.waylandSocket,
                                            waylandScaling(options.scaling));
    else
        desktopHost = &sdl::sdlHost();
}

Host& host() {
    if (Host* daemonWindow = hosted::daemonWindowHost()) return *daemonWindow;
    return desktopHost ? *desktopHost : sdl::sdlHost();
}

}  // namespace platform

// What the environment tells the desktop saver, read once as it starts and
// handed to the hosts: no other part of it reads these variables.
#pragma once

#include "platform/x11/frame_presenter.h"

#include <optional>
#include <string>

namespace platform::entry {

struct DesktopOptions {
    x11::Scaling scaling = x11::Scaling::suited;  // MAREVO_PRESENT
    bool stampFrames = false;                     // MAREVO_FIRST_FRAME_STAMP set
    std::string xDisplay;                         // DISPLAY ("" when unset)
    std::string xAuthority;                       // XAUTHORITY ("" when unset)
    std::string waylandDisplay;                   // WAYLAND_DISPLAY ("" when unset)
    std::string waylandSocket;                    // WAYLAND_SOCKET ("" when unset)
    bool forceX11 = false;                        // MAREVO_DESKTOP=x11: X even on Wayland
    std::optional<std::string> daemonWindow;      // XSCREENSAVER_WINDOW
};

DesktopOptions readDesktopOptions();

// Whether the options name a Wayland compositor (a display or a handed
// connection) that the saver is to draw on.
bool onWayland(const DesktopOptions& options);

}  // namespace platform::entry

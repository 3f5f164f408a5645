// What the environment and the command line tell the desktop saver, read
// once as it starts (platform/entry) and handed whole to the factory of the
// host it makes: no host reads these variables or arguments itself.
#pragma once

#include "platform/desktop/scaling.h"

#include <optional>
#include <string>

namespace platform::desktop {

struct DesktopOptions {
    Scaling scaling = Scaling::suited;        // MAREVO_PRESENT
    bool stampFrames = false;                 // MAREVO_FIRST_FRAME_STAMP set
    std::string xDisplay;                     // DISPLAY ("" when unset)
    std::string xAuthority;                   // XAUTHORITY ("" when unset)
    std::string waylandDisplay;               // WAYLAND_DISPLAY ("" when unset)
    std::string waylandSocket;                // WAYLAND_SOCKET ("" when unset)
    std::string desktop;                      // MAREVO_DESKTOP: the host asked for ("" for none)
    std::optional<std::string> daemonWindow;  // XSCREENSAVER_WINDOW

    // A saver daemon's window arguments (--root, --window-id).
    std::optional<unsigned long> window;  // the window to draw in
    bool rootWindow = false;              // the display's root window instead
};

}  // namespace platform::desktop

// How the Wayland host is set up: taken once from the desktop options, as
// the program starts.
#pragma once

#include "platform/desktop/scaling.h"

#include <string>

namespace platform::wayland {

// Who scales the frame onto the outputs (the compositor only where it has a
// viewporter).
using desktop::Scaling;

struct Settings {
    std::string displayName;   // WAYLAND_DISPLAY
    std::string handedSocket;  // WAYLAND_SOCKET: a connected descriptor ("" when unset)
    Scaling scaling = Scaling::suited;
};

}  // namespace platform::wayland

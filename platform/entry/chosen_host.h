// The desktop saver's choice of host, made once from what the environment
// says (platform::host() then returns it).
#pragma once

#include "platform/entry/desktop_options.h"

namespace platform::entry {

// A daemon's window, once handed over, always wins. Otherwise: our own
// surfaces on the Wayland compositor that WAYLAND_DISPLAY names, also where
// DISPLAY is set too (Xwayland cannot put a window on each output); else
// windows of our own on X through SDL. MAREVO_DESKTOP=x11 keeps to X.
void chooseDesktopHost(const DesktopOptions& options);

}  // namespace platform::entry

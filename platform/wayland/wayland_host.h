// The native Wayland desktop under the layer: full-screen surfaces of our
// own on every output, frames in shared memory scaled by the compositor,
// paced by its frame callbacks. No SDL.
#pragma once

#include "platform/desktop/desktop_options.h"
#include "platform/host/host.h"

namespace platform::wayland {

// The host on the compositor the options name (WAYLAND_DISPLAY), or on the
// connection WAYLAND_SOCKET hands over where that is set, scaling the frames
// as they ask; it connects on the first question. One a process.
MadeHost makeWaylandHost(const desktop::DesktopOptions& options);

}  // namespace platform::wayland

// The native Wayland desktop under the layer: full-screen surfaces of our
// own on every output, frames in shared memory scaled by the compositor,
// paced by its frame callbacks. No SDL.
#pragma once

#include "platform/host/host.h"
#include "platform/wayland/output_screens.h"

#include <string>

namespace platform::wayland {

// The host on the compositor of that name (WAYLAND_DISPLAY), or on the
// connection WAYLAND_SOCKET hands over where that is set, scaling the frames
// as chosen; it connects on the first question.
Host& waylandHost(const std::string& displayName, const std::string& handedSocket, Scaling scaling);

}  // namespace platform::wayland

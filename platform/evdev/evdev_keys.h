// The platform's virtual-key codes for the keys Linux reports (its input
// event codes, as a Wayland keyboard or an evdev device gives them), read
// straight from the codes: any key ends the saver, so no keymap is needed to
// tell one from another. For every host on Linux.
#pragma once

#include "platform/api/win32.h"

#include <cstdint>

namespace platform::evdev {

WPARAM virtualKeyOf(std::uint32_t code);

// The Alt keys themselves.
bool isAltKey(std::uint32_t code);

// Keys that arrive as WM_SYSKEYDOWN: anything pressed with Alt held, the
// Alt keys themselves, and F10.
bool isSystemKey(std::uint32_t code, bool altHeld);

}  // namespace platform::evdev

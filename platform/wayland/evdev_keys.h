// The platform's virtual-key codes for the keys a Wayland keyboard reports
// (Linux input event codes), read straight from the codes: any key ends the
// saver, so no keymap is needed to tell one from another.
#pragma once

#include "platform/api/win32.h"

#include <cstdint>

namespace platform::wayland {

WPARAM virtualKeyOfEvdev(std::uint32_t code);

// The Alt keys themselves.
bool isAltKey(std::uint32_t code);

// Keys that arrive as WM_SYSKEYDOWN: anything pressed with Alt held, the
// Alt keys themselves, and F10.
bool isSystemKey(std::uint32_t code, bool altHeld);

}  // namespace platform::wayland

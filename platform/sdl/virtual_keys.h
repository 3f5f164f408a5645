// The platform's virtual-key codes for the keys SDL reports.
#pragma once

#include "platform/api/win32.h"

#include <SDL.h>

namespace platform::sdl {

WPARAM virtualKeyOf(SDL_Keycode key);

// Keys that arrive as WM_SYSKEYDOWN: anything pressed with Alt held, the
// Alt keys themselves, and F10.
bool isSystemKey(SDL_Keycode key, Uint16 modifiers);

}  // namespace platform::sdl

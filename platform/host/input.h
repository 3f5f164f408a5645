// Entry points through which a host hands outside input to the layer. Each
// one turns the event into the window messages the platform would produce
// for the window that receives input: the active window, else the most
// recently shown visible window. Without such a window the event is dropped.
// Mouse positions are client coordinates of that window.
#pragma once

#include "platform/api/win32.h"

#include <cstdint>

namespace platform::input {

enum class MouseButton { left, right, middle };

// Posts WM_KEYDOWN with the virtual-key code.
void keyDown(WPARAM virtualKey);

// Posts WM_SYSKEYDOWN (a key with Alt held, or F10).
void systemKeyDown(WPARAM virtualKey);

// Sends WM_SETCURSOR, then posts WM_MOUSEMOVE with MAKELPARAM(x, y).
void mouseMove(int x, int y);

// Posts WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP or WM_MBUTTONDOWN/UP at the
// pointer's last position.
void mouseButton(MouseButton button, bool pressed);

// Posts WM_MOUSEWHEEL; delta in multiples of 120 per notch.
void mouseWheel(int delta);

// Sends WM_ACTIVATE synchronously: activate with WA_ACTIVE or
// WA_CLICKACTIVE, deactivate with WA_INACTIVE.
void activate(WORD state = WA_ACTIVE);
void deactivate();

// Posts WM_CLOSE (the user asked the window to close).
void closeRequest();

// How many events the entry points above have taken since the program
// started (dropped ones too): what a host waiting until input reached the
// layer watches change.
std::uint64_t eventsTaken();

}  // namespace platform::input

// Input that the layer itself produces (beyond what hosts hand in).
#pragma once

namespace platform::user32 {

// The pointer reported as moved where it is, as after a mode change:
// WM_SETCURSOR sent and WM_MOUSEMOVE posted to the window that has input.
void reportPointerInPlace();

}  // namespace platform::user32

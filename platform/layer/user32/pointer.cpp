/*
 * Holds the pointer position and a mask of held buttons, which the input code updates before it
 * builds messages from them.
 */
#include "platform/layer/user32/pointer.h"

#include <algorithm>

namespace platform::user32 {
namespace {
POINT position{512, 384};
WPARAM buttons = 0;
}  // namespace

POINT pointerPosition() { return position; }
void setPointerPosition(POINT newPosition) { position = newPosition; }

void keepPointerOnScreen(DWORD width, DWORD height) {
    // The last valid column is width - 1, so a width of 640 allows 0 to 639. Both sizes must be at
    // least 1, or the clamp's bounds would cross.
    position.x = std::clamp<LONG>(position.x, 0, static_cast<LONG>(width) - 1);
    position.y = std::clamp<LONG>(position.y, 0, static_cast<LONG>(height) - 1);
}

WPARAM heldButtons() { return buttons; }
void setButtonHeld(WPARAM button, bool held) {
    buttons = held ? (buttons | button) : (buttons & ~button);
}

void resetPointer(DWORD screenWidth, DWORD screenHeight) {
    position = POINT{static_cast<LONG>(screenWidth / 2), static_cast<LONG>(screenHeight / 2)};
    buttons = 0;
}

}  // namespace platform::user32

// Where the pointer is (screen coordinates of the primary display) and
// which mouse buttons are held.
#pragma once

#include "platform/api/win32.h"

namespace platform::user32 {

POINT pointerPosition();
void setPointerPosition(POINT position);
// Keeps the pointer on the primary display after its size changed.
void keepPointerOnScreen(DWORD width, DWORD height);

WPARAM heldButtons();  // MK_LBUTTON...
void setButtonHeld(WPARAM button, bool held);

void resetPointer(DWORD screenWidth, DWORD screenHeight);  // to the middle

}  // namespace platform::user32

// Which window is active, and the WM_ACTIVATE messages that go with a change.
#pragma once

#include "platform/api/win32.h"

namespace platform::user32 {

// Makes the window active with WA_ACTIVE or WA_CLICKACTIVE: the window that
// was active hears WA_INACTIVE first. Both messages are sent synchronously.
void activateWindow(HWND window, WORD state);

// The active window, if any, hears WA_INACTIVE and no window is active.
void loseActivation();

void resetActivation();

}  // namespace platform::user32

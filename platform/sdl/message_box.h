// Message boxes on the desktop, echoed to stderr so that they are never lost
// where no one sees the screen.
#pragma once

#include "platform/api/win32.h"

namespace platform::sdl {

// Shows the text with an OK button; returns IDOK once it is closed (also
// when no box could be shown).
int showMessageBox(const char* text, const char* caption, UINT type);

}  // namespace platform::sdl

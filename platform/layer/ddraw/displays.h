// The displays as DirectDraw sees them: identity (GUID, monitor), current
// mode, exclusive owner, and the mode changes with what follows from them.
#pragma once

#include "platform/api/ddraw.h"
#include "platform/host/host.h"

namespace platform::ddraw {

class DirectDrawObject;

int displayCount();
DisplayMode currentMode(int display);
DisplayMode desktopMode(int display);
// Where the display lies on the desktop: side by side, display 0 at (0, 0).
RECT displayRect(int display);

GUID deviceGuid(int display);
int displayOfGuid(const GUID& guid);  // -1 when no display has it
HMONITOR monitorOf(int display);

DirectDrawObject*& exclusiveOwner(int display);

// Switches the display. On success its surfaces are lost, every window
// hears WM_DISPLAYCHANGE, the pointer stays on screen and, when the host
// says so, is reported where it is. False when the host refused the mode.
bool changeMode(int display, const DisplayMode& mode);

// Exclusive mode follows its focus window's activation: losing it gives the
// display back to the desktop (surfaces lost), regaining it takes it again.
void focusChanged(HWND window, bool active);

void resetDisplays();

}  // namespace platform::ddraw

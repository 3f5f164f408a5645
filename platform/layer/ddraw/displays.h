// The displays as DirectDraw sees them: identity (GUID, monitor), current
// mode, exclusive owner, and the mode changes with what follows from them.
#pragma once

#include "platform/api/ddraw.h"
#include "platform/host/host.h"

namespace platform::ddraw {

class DirectDrawObject;
class SurfaceObject;

int displayCount();
DisplayMode currentMode(int display);
DisplayMode desktopMode(int display);
// Where the display lies on the desktop: side by side, display 0 at (0, 0).
RECT displayRect(int display);

GUID deviceGuid(int display);
int displayOfGuid(const GUID& guid);  // -1 when no display has it
HMONITOR monitorOf(int display);

DirectDrawObject*& exclusiveOwner(int display);

// The primary surface whose bytes the display's host holds, if any: the
// host keeps one frame per display, whichever primary presented last.
SurfaceObject*& frameHolder(int display);

// Switches the display. On success its surfaces are lost, every window
// hears WM_DISPLAYCHANGE and the pointer stays on screen; when a program's
// mode takes the primary display and the host says so, the pointer is
// reported where it is. False when the host refused the mode.
enum class ModeChange { toProgramMode, backToDesktop };
bool changeMode(int display, const DisplayMode& mode, ModeChange kind);

// Exclusive mode follows its focus window's activation: losing it gives the
// display back to the desktop (surfaces lost), regaining it takes it again.
void focusChanged(HWND window, bool active);

void resetDisplays();

// Enumeration reports every display again.
void resetEnumeration();

}  // namespace platform::ddraw

// Controls of the layer for hosts and test drivers: start over, look at what
// is alive, and set what a real system would decide on its own.
#pragma once

#include "platform/api/ddraw.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Forgets every window, class, queued message, the quit flag and every
// DirectDraw object, so that a new program run starts from a fresh desktop.
// Objects handed out before stay valid to call but are dead: every call on
// them is refused (and reported to the call observer as a problem).
void resetLayer();

struct LiveObjects {
    int directDraws = 0;
    int surfaces = 0;
    int palettes = 0;
    int windows = 0;  // every window not yet destroyed, device windows included
};
LiveObjects liveObjects();

// The row pitch of off-screen surfaces created from now on; none gives the
// natural pitch (width times bytes per pixel). Must be at least that.
void setWorkSurfacePitch(std::optional<LONG> pitch);

// What GetStartupInfoA reports: wShowWindow with STARTF_USESHOWWINDOW, or
// none (no flags).
void setStartupShowWindow(std::optional<WORD> showWindow);

// Whether DirectDrawEnumerateExA with DDENUM_ATTACHEDSECONDARYDEVICES
// reports an entry with a GUID per display after the primary driver's
// (default), or the primary driver's entry alone, as some single-display
// systems do.
void setEnumerationReportsGuids(bool reports);

// Whose GUID each display's entry carries: entry k (with display k's
// monitor) reports the GUID of display owners[k]; displays past the end of
// the list report their own. A repeated owner is one driver reported for
// several monitors, as Wine reports every monitor of one adapter under the
// adapter's GUID.
void setEnumeratedGuids(std::vector<int> owners);

// Makes every surface on the display lost, as when another program took
// the display over; Restore brings them back.
void loseSurfaces(int display);

// The cursor last set with SetCursor (null hides the pointer).
HCURSOR currentCursor();

struct WindowInfo {
    HWND handle = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    RECT rect{};  // screen coordinates
    bool visible = false;
    bool destroyed = false;
    bool deviceWindow = false;  // made by DirectDraw for a display
    int display = -1;           // device windows: their display
};
// Every window created since the last reset, in creation order.
std::vector<WindowInfo> windowList();

// The program's title, as a desktop shows it over the saver's screens: the
// title of its own visible window (not one DirectDraw made), else "Marevo".
std::string programTitle();

// The window that has input: the active window, else null.
HWND activeWindow();

}  // namespace platform

/*
 * Keeps a table with one entry per host display, and carries out mode changes and the loss and
 * return of exclusive mode. Accessors go through all(), which fills the table from the host on
 * first use; resetDisplays() empties it, so the next access asks the host again. After that fill,
 * changeMode() is the only function here that writes a current mode, and focusChanged() calls it
 * to hand a display to the desktop and back. Display numbers index the table through at(), which
 * throws for a number outside it.
 */
#include "platform/layer/ddraw/displays.h"

#include "platform/layer/ddraw/objects.h"
#include "platform/layer/user32/input_messages.h"
#include "platform/layer/user32/pointer.h"
#include "platform/layer/user32/windows.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace platform::ddraw {
namespace {

struct Display {
    DisplayMode desktop;
    DisplayMode current;
    DirectDrawObject* exclusiveOwner = nullptr;
    SurfaceObject* frameHolder = nullptr;
};

bool known = false;
std::vector<Display> displays;

// The separate flag, rather than an empty table, tells whether the host was asked, so a host with
// no displays is not queried on each call.
std::vector<Display>& all() {
    if (!known) {
        Host& outside = host();
        displays.clear();
        for (int i = 0; i < outside.displayCount(); ++i) {
            DisplayMode mode = outside.desktopMode(i);
            displays.push_back(Display{mode, mode, nullptr, nullptr});
        }
        known = true;
    }
    return displays;
}

}  // namespace

int displayCount() { return static_cast<int>(all().size()); }
DisplayMode currentMode(int display) { return all().at(display).current; }
DisplayMode desktopMode(int display) { return all().at(display).desktop; }

// The offset adds up desktop widths, so a mode change on one display does not move its neighbours;
// the size comes from the current mode. With desktops 1024 and 800 wide and display 1 switched to
// 640x480, display 1 gets {1024, 0, 1664, 480}.
RECT displayRect(int display) {
    LONG left = 0;
    for (int i = 0; i < display; ++i) left += static_cast<LONG>(all().at(i).desktop.width);
    DisplayMode mode = currentMode(display);
    return RECT{left, 0, left + static_cast<LONG>(mode.width), static_cast<LONG>(mode.height)};
}

GUID deviceGuid(int display) {
    // Our own identifiers: "MAREVO" and the display's number.
    return GUID{0x4D415245u,
                0x564Fu,
                static_cast<std::uint16_t>(display),
                {0x8A, 0x11, 0x52, 0x44, 0x44, 0x37, 0x00, static_cast<std::uint8_t>(display)}};
}

int displayOfGuid(const GUID& guid) {
    for (int i = 0; i < displayCount(); ++i) {
        GUID candidate = deviceGuid(i);
        if (candidate.Data1 == guid.Data1 && candidate.Data2 == guid.Data2 &&
            candidate.Data3 == guid.Data3 &&
            std::equal(std::begin(candidate.Data4), std::end(candidate.Data4),
                       std::begin(guid.Data4)))
            return i;
    }
    return -1;
}

HMONITOR monitorOf(int display) {
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x7000 + display));
}

// The reference points into the table, so callers can assign through it but must not keep it
// across resetDisplays().
DirectDrawObject*& exclusiveOwner(int display) { return all().at(display).exclusiveOwner; }
SurfaceObject*& frameHolder(int display) { return all().at(display).frameHolder; }

bool changeMode(int display, const DisplayMode& mode, ModeChange kind) {
    takeBackHeldFrames(display);
    if (!host().setDisplayMode(display, mode)) return false;
    // Stored before the loops below, because displayRect() reads the current mode to size the
    // device windows.
    all().at(display).current = mode;
    for (SurfaceObject* surface : liveSurfaces(display)) surface->lost = true;
    for (DirectDrawObject* object : liveDirectDraws()) {
        if (object->display != display || !object->exclusive) continue;
        if (user32::Window* window = user32::findWindow(object->deviceWindow))
            window->rect = displayRect(display);
    }
    if (display == 0) user32::keepPointerOnScreen(mode.width, mode.height);
    user32::broadcast(WM_DISPLAYCHANGE, mode.bitsPerPixel, MAKELPARAM(mode.width, mode.height));
    if (display == 0 && kind == ModeChange::toProgramMode && host().modeChangeReportsPointer())
        user32::reportPointerInPlace();
    return true;
}

void focusChanged(HWND window, bool active) {
    for (DirectDrawObject* object : liveDirectDraws()) {
        if (!object->exclusive || object->focusWindow != window) continue;
        // The suspended flag makes repeated notifications harmless: a second loss or a second
        // activation matches neither branch. The object stays exclusive and keeps modeSet, which
        // is what the way back relies on.
        if (!active && !object->suspended) {
            object->suspended = true;
            takeBackHeldFrames(object->display);
            // Needed even though changeMode() marks surfaces lost too: without a mode set by the
            // object, changeMode() is not called here.
            for (SurfaceObject* surface : liveSurfaces(object->display)) surface->lost = true;
            if (object->modeSet)
                changeMode(object->display, desktopMode(object->display),
                           ModeChange::backToDesktop);
        } else if (active && object->suspended) {
            object->suspended = false;
            if (object->modeSet)
                changeMode(object->display, *object->modeSet, ModeChange::toProgramMode);
        }
    }
}

void resetDisplays() {
    known = false;
    displays.clear();
}

}  // namespace platform::ddraw

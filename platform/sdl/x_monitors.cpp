#include "platform/sdl/x_monitors.h"

#include "platform/sdl/screens.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <vector>

namespace platform::sdl {
namespace {

Display* watcher = nullptr;  // our own connection, for RandR's notifications
Window watchedRoot = 0;
int notificationBase = 0;  // RandR's first event number

// The monitors switched on now, as RandR lists them.
std::vector<SDL_Rect> activeMonitors() {
    std::vector<SDL_Rect> monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(watcher, watchedRoot, True, &count);
    if (!info) return monitors;
    for (int i = 0; i < count; ++i)
        monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
    XRRFreeMonitors(info);
    return monitors;
}

// Whether a notification waits, found without reading the connection:
// XPending reads it (twice, as a rule) even when nothing came, every frame.
bool notificationWaiting() {
    if (XQLength(watcher) > 0) return true;
    pollfd connection{ConnectionNumber(watcher), POLLIN, 0};
    return poll(&connection, 1, 0) > 0;
}

}  // namespace

void watchMonitors(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (watcher || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
    // Not watched where it cannot be (a second connection refused): the
    // windows then keep their places, as before.
    watcher = XOpenDisplay(DisplayString(info.info.x11.display));
    int errorBase = 0;
    if (!watcher) return;
    if (!XRRQueryExtension(watcher, &notificationBase, &errorBase)) {
        stopWatchingMonitors();
        return;
    }
    watchedRoot = RootWindow(watcher, XScreenNumberOfScreen(attributes.screen));
    XRRSelectInput(watcher, watchedRoot,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(watcher);
}

bool followMonitors() {
    if (!watcher) return false;
    bool changed = false;
    while (notificationWaiting() && XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == notificationBase + RRScreenChangeNotify ||
            event.type == notificationBase + RRNotify) {
            XRRUpdateConfiguration(&event);
            changed = true;
        }
    }
    if (changed) coverMonitors(activeMonitors());
    return changed;
}

void stopWatchingMonitors() {
    if (watcher) XCloseDisplay(watcher);
    watcher = nullptr;
}

}  // namespace platform::sdl

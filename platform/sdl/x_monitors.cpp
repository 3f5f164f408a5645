#include "platform/sdl/x_monitors.h"

#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

namespace platform::sdl {

// The monitors switched on now, as RandR lists them.
std::vector<SDL_Rect> MonitorWatch::activeMonitors() {
    std::vector<SDL_Rect> monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(watcher_, root_, True, &count);
    if (!info) return monitors;
    for (int i = 0; i < count; ++i)
        monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
    XRRFreeMonitors(info);
    return monitors;
}

// Whether a notification waits, found without reading the connection:
// XPending reads it (twice, as a rule) even when nothing came, every frame.
bool MonitorWatch::notificationWaiting() {
    if (XQLength(watcher_) > 0) return true;
    pollfd connection{ConnectionNumber(watcher_), POLLIN, 0};
    return poll(&connection, 1, 0) > 0;
}

void MonitorWatch::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (watcher_ || !window || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
    // Not watched where it cannot be (a second connection refused): the
    // windows then keep their places, as before.
    watcher_ = XOpenDisplay(DisplayString(info.info.x11.display));
    int errorBase = 0;
    if (!watcher_) return;
    if (!XRRQueryExtension(watcher_, &notificationBase_, &errorBase)) {
        stop();
        return;
    }
    root_ = RootWindow(watcher_, XScreenNumberOfScreen(attributes.screen));
    XRRSelectInput(watcher_, root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(watcher_);
}

std::optional<std::vector<SDL_Rect>> MonitorWatch::changes() {
    if (!watcher_) return std::nullopt;
    bool changed = false;
    while (notificationWaiting() && XPending(watcher_) > 0) {
        XEvent event;
        XNextEvent(watcher_, &event);
        if (event.type == notificationBase_ + RRScreenChangeNotify ||
            event.type == notificationBase_ + RRNotify) {
            XRRUpdateConfiguration(&event);
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return activeMonitors();
}

void MonitorWatch::stop() {
    if (watcher_) XCloseDisplay(watcher_);
    watcher_ = nullptr;
}

}  // namespace platform::sdl

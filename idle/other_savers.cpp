#include "idle/other_savers.h"

#include "idle/session_bus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace idle {

namespace {

bool xscreensaverRuns() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // The daemon's own window (a child of the root window; the root window
    // itself in old versions) carries this property while it runs.
    const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    bool found = false;
    const auto carries = [&](Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        const bool has = XGetWindowProperty(display, window, version, 0, 64, False, XA_STRING,
                                            &type, &format, &count, &after, &value) == Success &&
                         type != None;
        if (value) XFree(value);
        return has;
    };
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (version != None && XQueryTree(display, root, &root, &parent, &children, &count)) {
        found = carries(root);
        for (unsigned int i = 0; i < count && !found; ++i) found = carries(children[i]);
    }
    if (children) XFree(children);
    XCloseDisplay(display);
    return found;
}

}  // namespace

OtherSaver otherSaverDaemon(SessionBus* bus) {
    if (xscreensaverRuns())
        return {"XScreenSaver",
                "run marevo-xscreensaver add, then pick Marevo in xscreensaver-settings"};
    if (bus == nullptr) return {};
    if (bus->hasOwner("org.mate.ScreenSaver"))
        return {"mate-screensaver", "pick Marevo in mate-screensaver-preferences"};
    if (bus->hasOwner("org.xfce.ScreenSaver"))
        return {"xfce4-screensaver", "pick Marevo in xfce4-screensaver-preferences"};
    // light-locker takes GNOME's old screen-saver name, which GNOME Shell
    // holds too: it is told apart by its process.
    const pid_t owner = bus->ownerPid("org.gnome.ScreenSaver");
    if (owner > 0 && commandOf(owner) == "light-locker")
        return {"light-locker",
                "end it (light-locker-command --quit) to let marevo-idle run, or use "
                "XScreenSaver",
                "and it locks the screen when the session is idle"};
    return {};
}

}  // namespace idle

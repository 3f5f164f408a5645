/*
 * Looks for signs of a window manager with read-only queries, the selection owner first and the
 * root property second, and creates no atom: a name that nobody has interned already means no.
 */
#include "platform/x11/window_manager.h"

#include <X11/Xatom.h>

#include <string>

namespace platform::x11 {

bool windowManagerRuns(Display* display, int screen) {
    const std::string selection = "WM_S" + std::to_string(screen);
    const Atom owned = XInternAtom(display, selection.c_str(), True);
    if (owned != None && XGetSelectionOwner(display, owned) != None) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    // The length is in 32-bit units, so 1 asks for exactly one window id.
    const int status = XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &remaining, &value);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (value) XFree(value);
    return found;
}

}  // namespace platform::x11

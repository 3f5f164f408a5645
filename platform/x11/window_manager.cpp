#include "platform/x11/window_manager.h"

#include "platform/x11/x_errors.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <string>

namespace platform::x11 {
namespace {

// The window that the window's _NET_SUPPORTING_WM_CHECK names, or None.
Window checkWindow(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &value);
    Window named = None;
    if (status == Success && type == XA_WINDOW && count == 1 && value)
        named = *reinterpret_cast<Window*>(value);
    if (value) XFree(value);
    return named;
}

// A request about the window to the window manager (EWMH), sent to its root.
void askManager(Display* display, unsigned long window, const char* type, long first,
                long second, long fourth) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, type, False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = first;
    request.xclient.data.l[1] = second;
    request.xclient.data.l[3] = fourth;
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
}

}  // namespace

bool windowManagerRuns(Display* display, int screen) {
    const std::string selection = "WM_S" + std::to_string(screen);
    const Atom owned = XInternAtom(display, selection.c_str(), True);
    if (owned != None && XGetSelectionOwner(display, owned) != None) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window window = checkWindow(display, RootWindow(display, screen), check);
    // A manager killed leaves the root's property behind, naming a window
    // that is gone (or, later, another program's): the check window names
    // itself while its manager runs.
    x11::ErrorTrap vanished(BadWindow, X_GetProperty);
    const bool found = window != None && checkWindow(display, window, check) == window;
    XSync(display, False);
    return found && vanished.refusals() == 0;
}

void askForFullScreen(Display* display, unsigned long window, bool on) {
    askManager(display, window, "_NET_WM_STATE", on ? 1 : 0,  // add, remove
               static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)),
               1);  // from an application
}

void askForActivation(Display* display, unsigned long window) {
    askManager(display, window, "_NET_ACTIVE_WINDOW", 2,  // from a pager, on the user's behalf
               CurrentTime, 0);
}

void allowAnySize(Display* display, unsigned long window) {
    XSizeHints hints{};
    hints.flags = 0;
    XSetWMNormalHints(display, window, &hints);
}

void askForNoDecoration(Display* display, unsigned long window) {
    // Motif's hints: flags, functions, decorations, input mode, status; the
    // flag 2 says the decorations are given, and none are.
    const long hints[5] = {2, 0, 0, 0, 0};
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace platform::x11

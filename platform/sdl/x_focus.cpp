#include "platform/sdl/x_focus.h"

#include "platform/x11/window_manager.h"
#include "platform/x11/x_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <set>

namespace platform::sdl {
namespace {

// The saver's X windows a window manager holds in frames of its own.
std::set<Window> managedWindows;

// Whether the window is the last shown child of the root: nothing covers it.
bool topmost(Display* display, Window root, Window window) {
    Window rootReturned = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturned, &parent, &children, &count)) return false;
    bool found = false;
    // Another program's window may be destroyed between listing the root's
    // children and asking about one of them: that window is simply not
    // shown. Every other refusal goes to the process's handler.
    x11::ErrorTrap vanishedWindows(BadWindow, X_GetWindowAttributes);
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        found = children[i] == window;
        break;
    }
    XSync(display, False);
    if (children) XFree(children);
    return found;
}

// The root's child that holds the window: the window itself, or the frame
// a window manager put it in.
Window topLevelOf(Display* display, Window window) {
    // The manager's frame goes with the manager, perhaps as we ask.
    x11::ErrorTrap vanishedFrames(BadWindow, X_QueryTree);
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// Asks the window manager to show the window full screen (EWMH). SDL's own
// request does nothing once it takes the window to be full screen, as it
// does for one that had no manager to ask.
void askForFullScreen(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // add
    request.xclient.data.l[1] =
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    request.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
}

struct XWindowOf {
    Display* display = nullptr;
    Window window = 0;
};

XWindowOf xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

void takeAbandonedFocus(SDL_Window* window) {
    const XWindowOf ours = xWindowOf(window);
    if (!ours.display) return;
    Display* display = ours.display;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus != None) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, ours.window, &attributes)) return;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    if (x11::windowManagerRuns(display, screen) || !topmost(display, attributes.root, ours.window))
        return;
    XSetInputFocus(display, ours.window, RevertToParent, CurrentTime);
    XFlush(display);
}

bool inBackground(SDL_Window* window) {
    const XWindowOf ours = xWindowOf(window);
    if (!ours.display) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(ours.display, ours.window, &attributes) ||
        attributes.map_state != IsViewable)
        return true;
    return !topmost(ours.display, attributes.root, topLevelOf(ours.display, ours.window));
}

void reclaimFocus(SDL_Window* window) {
    const XWindowOf ours = xWindowOf(window);
    if (!ours.display) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(ours.display, ours.window, &attributes)) return;
    if (x11::windowManagerRuns(ours.display, XScreenNumberOfScreen(attributes.screen))) {
        // Raises it and asks the manager to activate it.
        askForFullScreen(ours.display, ours.window);
        SDL_RaiseWindow(window);
        return;
    }
    XRaiseWindow(ours.display, ours.window);
    XSetInputFocus(ours.display, ours.window, RevertToParent, CurrentTime);
    XFlush(ours.display);
}

void followWindowManager(const SDL_SysWMmsg& message, SDL_Window* (*windowOf)(unsigned long)) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    // SDL keeps ReparentNotify to itself; a manager taking a window over
    // or letting it go also sets its properties, unmaps or maps it, or
    // moves the focus.
    switch (event.type) {
        case PropertyNotify:
        case UnmapNotify:
        case MapNotify:
        case FocusOut:
            break;
        default:
            return;
    }
    SDL_Window* window = windowOf(event.xany.window);
    if (!window) return;
    Display* display = event.xany.display;
    const Window ours = event.xany.window;
    const bool managed = topLevelOf(display, ours) != ours;
    if (managed == (managedWindows.count(ours) != 0)) return;
    if (managed) {
        managedWindows.insert(ours);
        // Taken over: full screen as the manager does it, then to the front.
        askForFullScreen(display, ours);
        SDL_RaiseWindow(window);
        return;
    }
    managedWindows.erase(ours);
    // Let go (the manager ended): over its display again, as created.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
    XMoveResizeWindow(display, ours, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, ours);
    XSetInputFocus(display, ours, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace platform::sdl

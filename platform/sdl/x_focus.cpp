#include "platform/sdl/x_focus.h"

#include "platform/x11/window_manager.h"
#include "platform/x11/x_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform::sdl {
namespace {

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

}  // namespace

void takeAbandonedFocus(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window ours = info.info.x11.window;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus != None) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, ours, &attributes)) return;
    const int screen = XScreenNumberOfScreen(attributes.screen);
    if (x11::windowManagerRuns(display, screen) || !topmost(display, attributes.root, ours)) return;
    XSetInputFocus(display, ours, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace platform::sdl

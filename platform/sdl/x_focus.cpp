#include "platform/sdl/x_focus.h"

#include "platform/x11/window_manager.h"
#include "platform/x11/x_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <set>
#include <vector>

namespace platform::sdl {
namespace {

// The root's children shown, from the top of the stack down to `last`
// (included; all of them where it is not shown: none below it is asked
// about, each is a round trip), with their places; another program's window
// may be destroyed between listing the root's children and asking about one
// of them: that window is simply not shown. Every other refusal goes to the
// process's handler.
struct ShownWindow {
    Window window;
    XRectangle area;
};

std::vector<ShownWindow> shownDownTo(Display* display, Window root, Window last) {
    std::vector<ShownWindow> shown;
    Window rootReturned = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturned, &parent, &children, &count)) return shown;
    x11::ErrorTrap vanishedWindows(BadWindow, X_GetWindowAttributes);
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.c_class == InputOnly)
            continue;
        const int border = attributes.border_width;
        shown.push_back({children[i],
                         {static_cast<short>(attributes.x), static_cast<short>(attributes.y),
                          static_cast<unsigned short>(attributes.width + 2 * border),
                          static_cast<unsigned short>(attributes.height + 2 * border)}});
        if (children[i] == last) break;
    }
    XSync(display, False);
    if (children) XFree(children);
    return shown;
}

// Whether the window is the last shown child of the root: nothing covers it.
bool topmost(Display* display, Window root, Window window) {
    const std::vector<ShownWindow> shown = shownDownTo(display, root, window);
    return !shown.empty() && shown.front().window == window;
}

// Whether the windows shown above the root's child cover all of it: a
// notification or a dialog over a part of it leaves it in front.
bool hidden(Display* display, Window root, Window window) {
    const std::vector<ShownWindow> shown = shownDownTo(display, root, window);
    if (shown.empty() || shown.back().window != window) return true;
    Region above = XCreateRegion();
    for (auto child = shown.begin(); child + 1 != shown.end(); ++child) {
        XRectangle area = child->area;
        XUnionRectWithRegion(&area, above, above);
    }
    const XRectangle& area = shown.back().area;
    const bool all = XRectInRegion(above, area.x, area.y, area.width, area.height) == RectangleIn;
    XDestroyRegion(above);
    return all;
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
    if (!XGetWindowAttributes(ours.display, ours.window, &attributes)) return true;
    // Hidden by a window manager (i3 unmaps a full-screen window that
    // another one on its workspace took the focus from): no program covers
    // it, and it is taken back as from a window over a part of it.
    if (attributes.map_state != IsViewable)
        return !x11::windowManagerRuns(ours.display, XScreenNumberOfScreen(attributes.screen));
    return hidden(ours.display, attributes.root, topLevelOf(ours.display, ours.window));
}

void reclaimFocus(SDL_Window* window) {
    const XWindowOf ours = xWindowOf(window);
    if (!ours.display) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(ours.display, ours.window, &attributes)) return;
    if (x11::windowManagerRuns(ours.display, XScreenNumberOfScreen(attributes.screen))) {
        // Raises it and asks the manager to activate it. SDL's request says
        // it comes from the application with the time of the last input,
        // which managers that prevent focus stealing (metacity) turn down
        // while another window holds the focus; the saver asks as a pager
        // does, for the user, whom it stands for.
        XMapWindow(ours.display, ours.window);
        x11::askForFullScreen(ours.display, ours.window);
        SDL_RaiseWindow(window);
        x11::askForActivation(ours.display, ours.window);
        return;
    }
    XRaiseWindow(ours.display, ours.window);
    XSetInputFocus(ours.display, ours.window, RevertToParent, CurrentTime);
    XFlush(ours.display);
}

void WindowManagerWatch::follow(const SDL_SysWMmsg& message,
                                const std::function<SDL_Window*(unsigned long)>& windowOf,
                                const std::function<void(SDL_Window*)>& refit) {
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
    if (managed == (managed_.count(ours) != 0)) return;
    if (managed) {
        managed_.insert(ours);
        // Taken over: full screen as the manager does it, then to the front.
        x11::allowAnySize(display, ours);
        x11::askForFullScreen(display, ours);
        SDL_RaiseWindow(window);
        return;
    }
    managed_.erase(ours);
    // Let go (the manager ended): over its monitor again, at the size the
    // monitor has now (the manager leaves it at the size it had before),
    // shown again where the manager had hidden it.
    refit(window);
    XMapRaised(display, ours);
    XSetInputFocus(display, ours, RevertToParent, CurrentTime);
    XFlush(display);
}

}  // namespace platform::sdl

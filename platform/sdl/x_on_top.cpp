#include "platform/sdl/x_on_top.h"

#include "platform/desktop/say.h"
#include "platform/x11/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string>

namespace platform::sdl {
namespace {

// A window that comes back over the saver's each time they are raised is
// left on top once they were raised this many times within a second.
constexpr std::size_t mostRaises = 20;
constexpr Uint32 raiseSpanMs = 1000;

// A grab another program holds is asked for again this often; after this
// long it is said, and asked for less often.
constexpr Uint32 regrabEveryMs = 100;
constexpr Uint32 grabHeldLimitMs = 1000;
constexpr Uint32 regrabLaterEveryMs = 1000;

bool isOneOf(const std::vector<unsigned long>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool coversAll(const XWindowAttributes& over, const XWindowAttributes& under) {
    const int edge = 2 * over.border_width;
    const int underEdge = 2 * under.border_width;
    return over.x <= under.x && over.y <= under.y &&
           over.x + over.width + edge >= under.x + under.width + underEdge &&
           over.y + over.height + edge >= under.y + under.height + underEdge;
}

// Whether the window holds one that a window manager looks after (with
// WM_STATE): a frame that the manager made override-redirect itself, as
// i3 makes its frames.
bool holdsManagedWindow(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    const Atom state = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    for (unsigned i = 0; i < count && !managed; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* value = nullptr;
        managed = XGetWindowProperty(display, children[i], state, 0, 0, False, AnyPropertyType,
                                     &type, &format, &items, &left, &value) == Success &&
                  type != None;
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return managed;
}

// What other programs show above the saver's windows among the root's
// children (one may be destroyed while it is asked about: it is then not
// shown).
enum class Over {
    nothing,
    raisable,  // windows a raise puts under the saver's again
    keeper,    // a window no manager handles that covers a whole one of the saver's
};

Over overOurs(Display* display, const std::vector<unsigned long>& windows) {
    XWindowAttributes first;
    if (!XGetWindowAttributes(display, windows.front(), &first)) return Over::nothing;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, first.root, &root, &parent, &children, &count)) return Over::nothing;
    x11::ErrorTrap vanished(BadWindow, X_GetWindowAttributes);
    std::vector<XWindowAttributes> unmanaged;  // shown above, no manager's
    Over over = Over::nothing;
    std::size_t left = windows.size();
    for (unsigned i = count; i-- > 0 && left > 0 && over != Over::keeper;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (isOneOf(windows, children[i])) {
            --left;
            for (const XWindowAttributes& other : unmanaged)
                if (coversAll(other, attributes)) over = Over::keeper;
            continue;
        }
        if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
        if (attributes.override_redirect && !holdsManagedWindow(display, children[i]))
            unmanaged.push_back(attributes);
        over = Over::raisable;
    }
    XSync(display, False);
    if (children) XFree(children);
    return over;
}

Window rootOf(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) ? attributes.root
                                                              : DefaultRootWindow(display);
}

// No window manager gives the window the focus: it takes it. (Refused where
// it is not shown after all: then it simply has not.)
void takeFocus(Display* display, Window window) {
    x11::ErrorTrap unshown(BadMatch, X_SetInputFocus);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// Whether the X server is Xwayland, whose compositor decides which window
// has the keyboard: its window manager sets the X focus back each time
// another program sets it, and SDL lets go of the grabs each time it moves
// (the focus and the grabs then went back and forth every frame, and a key
// could be lost between them). Xwayland names its outputs XWAYLAND0 and on
// (from version 23.1 it also has an extension of that name).
bool underXwayland(Display* display, Window root) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    bool xwayland = false;
    if (resources->noutput > 0) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[0])) {
            xwayland = std::string(output->name, static_cast<std::size_t>(output->nameLen))
                           .rfind("XWAYLAND", 0) == 0;
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return xwayland;
}

// The focus on no window (None, PointerRoot or a root: as it reverts when
// the focused window goes without a manager to move it on).
bool focusAbandoned(Display* display) {
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot) return true;
    for (int screen = 0; screen < ScreenCount(display); ++screen)
        if (focus == RootWindow(display, screen)) return true;
    return false;
}

}  // namespace

void bypassWindowManagers() { SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1"); }

void showOnTop(Display* display, unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    // Without the pointer's crossings: SDL lets go of every grab as the
    // pointer enters one of its windows, the grab's own entering included.
    XSelectInput(display, window,
                 (attributes.your_event_mask | VisibilityChangeMask) &
                     ~(EnterWindowMask | LeaveWindowMask));
    XWindowAttributes root;
    if (XGetWindowAttributes(display, attributes.root, &root))
        XSelectInput(display, attributes.root, root.your_event_mask | SubstructureNotifyMask);
    XRaiseWindow(display, window);
    XFlush(display);
}

void KeptOnTop::note(const SDL_SysWMmsg& message, const std::function<bool(unsigned long)>& ours) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    switch (event.type) {
        // Shown, restacked or put on the root (a killed manager's clients
        // come back there, shown, on top): perhaps over ours.
        case MapNotify:
            raiseDue_ = raiseDue_ || !ours(event.xmap.window);
            return;
        case ConfigureNotify:
            raiseDue_ = raiseDue_ || (event.xconfigure.event != event.xconfigure.window &&
                                      !ours(event.xconfigure.window));
            return;
        case CirculateNotify:
            raiseDue_ = raiseDue_ || !ours(event.xcirculate.window);
            return;
        case ReparentNotify:
            raiseDue_ = raiseDue_ || (event.xreparent.event == event.xreparent.parent &&
                                      !ours(event.xreparent.window));
            return;
        case VisibilityNotify:
            raiseDue_ = raiseDue_ || event.xvisibility.state != VisibilityUnobscured;
            return;
        // The keyboard's grab ended (SDL's hand, or another's: one was seen
        // to end as i3 was killed): it is taken again.
        case FocusIn:
        case FocusOut:
            if (event.xfocus.mode == NotifyUngrab) grabbed_ = false;
            return;
        // A window gone: the one the saver left on top, perhaps.
        case UnmapNotify:
        case DestroyNotify:
            if ((yielded_ || !raising_) &&
                !ours(event.type == UnmapNotify ? event.xunmap.window
                                                : event.xdestroywindow.window)) {
                yielded_ = false;
                raising_ = true;
                raises_.clear();
                raiseDue_ = true;
                focusDue_ = true;
            }
            return;
        default:
            return;
    }
}

void KeptOnTop::keep(Display* display, const std::vector<unsigned long>& windows) {
    if (!display || windows.empty()) return;
    if (raiseDue_ && raising_ && !yielded_) {
        raiseDue_ = false;
        const Over over = overOurs(display, windows);
        if (over == Over::keeper) yield(display);
        if (over == Over::raisable) raise(display, windows);
    }
    if (yielded_) return;
    if (!inputFree_) return;
    if (focusDue_) {
        focusDue_ = false;
        if (!focusTaken_) inputFree_ = !underXwayland(display, rootOf(display, windows.front()));
        if (!inputFree_) return;
        if (!focusTaken_ || focusAbandoned(display)) takeFocus(display, windows.front());
        focusTaken_ = true;
    }
    if (!grabbed_) grab(display, windows.front());
}

void KeptOnTop::raise(Display* display, const std::vector<unsigned long>& windows) {
    const Uint32 now = SDL_GetTicks();
    raises_.erase(std::remove_if(raises_.begin(), raises_.end(),
                                 [&](Uint32 at) { return now - at > raiseSpanMs; }),
                  raises_.end());
    if (raises_.size() >= mostRaises) {
        raising_ = false;
        return;
    }
    raises_.push_back(now);
    for (const unsigned long window : windows) XRaiseWindow(display, window);
    XFlush(display);
}

void KeptOnTop::yield(Display* display) {
    yielded_ = true;
    grabbed_ = false;
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
}

void KeptOnTop::grab(Display* display, unsigned long window) {
    const Uint32 now = SDL_GetTicks();
    const Uint32 every = saidRefused_ ? regrabLaterEveryMs : regrabEveryMs;
    if (refusedSince_ && now - lastTry_ < every) return;
    lastTry_ = now;
    // Events to the saver's own windows go there as before (owner events).
    const int keyboard =
        XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer =
        XGrabPointer(display, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (keyboard == GrabSuccess && pointer == GrabSuccess) {
        grabbed_ = true;
        refusedSince_ = 0;
        return;
    }
    if (!refusedSince_) refusedSince_ = now ? now : 1;
    // Else the window is not shown (yet): asked again as well, unsaid.
    const bool keyboardHeld = keyboard == AlreadyGrabbed || keyboard == GrabFrozen;
    const bool held = keyboardHeld || pointer == AlreadyGrabbed || pointer == GrabFrozen;
    if (!held || saidRefused_ || now - refusedSince_ < grabHeldLimitMs) return;
    saidRefused_ = true;
    desktop::say("another program holds the %s: the saver sees only what reaches its windows",
                 keyboardHeld ? "keyboard" : "pointer");
}

}  // namespace platform::sdl

#include "platform/sdl/x_desktop_loss.h"

#include "platform/desktop/desktop_end.h"
#include "platform/x11/x_errors.h"

#include <X11/Xlib.h>

#include <string>

namespace platform::sdl {
namespace {

// What is ours, for Xlib's error handler, which it calls with no way to
// pass it.
OwnResource owned;

[[noreturn]] void windowDestroyed(Display* display) {
    desktop::endForLostDesktop(std::string("its window on display ") + DisplayString(display) +
                               " was destroyed by another program");
}

// A request on a window of ours that no longer exists: another program
// destroyed it, and the event saying so is still on its way. One on
// another program's window (the frame a window manager held ours in,
// destroyed as the manager lets go or ends, SDL asking where it is) is no
// loss of the desktop: that window has simply gone.
bool windowGone(Display* display, const XErrorEvent& error) {
    if (owned && owned(error.resourceid)) windowDestroyed(display);
    return error.error_code == BadWindow;
}

}  // namespace

void endWithTheXDesktop(OwnResource ours) {
    owned = std::move(ours);
    x11::endOnXErrors(windowGone);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void endForUnusableDesktop(Display* display, const char* why) {
    desktop::endForLostDesktop(std::string("cannot show frames on display ") +
                               DisplayString(display) + ": " + why);
}

void noteXEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type != DestroyNotify || !owned || !owned(event.xdestroywindow.window)) return;
    windowDestroyed(event.xdestroywindow.display);
}

}  // namespace platform::sdl

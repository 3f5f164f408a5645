#include "platform/sdl/x_desktop_loss.h"

#include "platform/sdl/screens.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform::sdl {
namespace {

[[noreturn]] void endNow() {
    // No atexit handler may run: each would talk to the server.
    _exit(desktopLostStatus);
}

int connectionBroken(Display* display) {
    std::fprintf(stderr, "marevo: lost the connection to display %s\n", DisplayString(display));
    endNow();
}

[[noreturn]] void windowDestroyed(Display* display) {
    std::fprintf(stderr, "marevo: its window on display %s was destroyed by another program\n",
                 DisplayString(display));
    endNow();
}

// A request on a window of ours that no longer exists: another program
// destroyed it, and the event saying so is still on its way.
int requestRefused(Display* display, XErrorEvent* error) {
    if (belongsToScreenWindow(error->resourceid)) windowDestroyed(display);
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "marevo: display %s refused a request (%s, request %d.%d)\n",
                 DisplayString(display), text, error->request_code, error->minor_code);
    endNow();
}

}  // namespace

void endWithTheXDesktop() {
    XSetIOErrorHandler(connectionBroken);
    XSetErrorHandler(requestRefused);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void endForUnusableDesktop(const char* why) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "marevo: cannot show frames on display %s: %s\n", display ? display : "",
                 why);
    endNow();
}

void noteXEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type != DestroyNotify || !belongsToScreenWindow(event.xdestroywindow.window)) return;
    windowDestroyed(event.xdestroywindow.display);
}

}  // namespace platform::sdl

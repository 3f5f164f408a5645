// Idle from the X server's own screen-saver timer (MIT-SCREEN-SAVER): the
// server's timeout is set for the session as `xset s` does, and the server
// tells us (ScreenSaverNotify) when it would start its own saver. Programs
// that hold the X screen saver off (XScreenSaverSuspend, XResetScreenSaver:
// video players) hold Marevo off with it, as every X saver. Polling the
// idle time instead would not: it keeps growing while the saver is
// suspended. The connection stays open all along: Xvfb and others drop
// the screen-saver settings when their last client goes.
#include "idle/idle_source.h"
#include "idle/saver_process.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace idle {

namespace {

std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

int connectionLost(Display*) { desktopLost("lost the connection to X display " + displayName()); }

std::string sourceName() {
    return "the X server's screen saver (MIT-SCREEN-SAVER) on X display " + displayName();
}

// The X display, where it offers MIT-SCREEN-SAVER; else null, and why.
Display* openScreenSaverDisplay(int& eventBase, std::string& why) {
    if (displayName().empty()) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        why = "cannot open X display " + displayName();
        return nullptr;
    }
    int errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) return display;
    XCloseDisplay(display);
    why = "the X server on " + displayName() + " has no MIT-SCREEN-SAVER extension";
    return nullptr;
}

class X11Idle final : public IdleSource {
public:
    X11Idle(Display* display, int eventBase, int timeoutSeconds)
        : display_(display), eventBase_(eventBase), timeout_(timeoutSeconds) {
        XGetScreenSaver(display_, &savedTimeout_, &savedInterval_, &savedBlanking_,
                        &savedExposures_);
        XSetScreenSaver(display_, timeoutSeconds, savedInterval_, savedBlanking_, savedExposures_);
        XScreenSaverSelectInput(display_, DefaultRootWindow(display_), ScreenSaverNotifyMask);
        XFlush(display_);
    }

    ~X11Idle() override {
        // The session's own settings back, as they were before us.
        if (held_) XScreenSaverSuspend(display_, False);
        XSetScreenSaver(display_, savedTimeout_, savedInterval_, savedBlanking_, savedExposures_);
        XCloseDisplay(display_);
    }

    std::string name() const override { return sourceName(); }

    int descriptor() const override { return ConnectionNumber(display_); }

    void beforePoll() override { takeEvents(); }

    void afterPoll(short revents) override {
        if (revents != 0) takeEvents();
    }

    void restart() override {
        rearm();
        XFlush(display_);
    }

    void hold(bool held) override {
        if (held == held_) return;
        held_ = held;
        XScreenSaverSuspend(display_, held ? True : False);
        if (!held) rearm();
        XFlush(display_);
    }

private:
    // The server's saver off and its timer counting the timeout from now.
    // A reset alone does not always start the timer again: once the
    // server's saver has come on, the server next looks after its cycle
    // (10 minutes by default), and the end of a suspension while it was on
    // leaves the timer stopped; setting the timeout starts it afresh.
    void rearm() {
        XForceScreenSaver(display_, ScreenSaverReset);
        XSetScreenSaver(display_, timeout_, savedInterval_, savedBlanking_, savedExposures_);
    }

    // Everything that came, also what xcb has read but Xlib not yet taken
    // (the descriptor shows nothing of that): XPending flushes and reads.
    void takeEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != eventBase_ + ScreenSaverNotify) continue;
            const auto& notice = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
            if (notice.state != ScreenSaverOn) continue;
            idle_ = true;
            // The server's own saver (a blank screen) goes off at once: the
            // saver that comes is ours. Its timer starts again from here.
            rearm();
        }
    }

    Display* display_;
    int eventBase_;
    int timeout_;
    bool held_ = false;
    int savedTimeout_ = 0, savedInterval_ = 0, savedBlanking_ = 0, savedExposures_ = 0;
};

}  // namespace

std::string probeX11Idle(std::string& why) {
    int eventBase = 0;
    Display* display = openScreenSaverDisplay(eventBase, why);
    if (!display) return {};
    XCloseDisplay(display);
    return sourceName();
}

std::unique_ptr<IdleSource> openX11Idle(int timeoutSeconds, std::string& why) {
    int eventBase = 0;
    Display* display = openScreenSaverDisplay(eventBase, why);
    if (!display) return nullptr;
    XSetIOErrorHandler(connectionLost);
    return std::make_unique<X11Idle>(display, eventBase, timeoutSeconds);
}

}  // namespace idle

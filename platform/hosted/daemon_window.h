// The daemon's window: a window another program owns (a saver daemon's,
// its settings preview, or the root window it has the saver draw on), seen
// through a connection of our own. We only watch it: its
// size, when it needs drawing again and when it is gone. We never grab, and
// select neither keys nor buttons on it (the daemon owns the input), nor
// change its properties or cursor.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace platform::x11 {
class FramePresenter;
}

namespace platform::hosted {

class DaemonWindow {
public:
    // Connects to $DISPLAY (named `displayName`) and checks that `id` is a
    // window there that can be drawn in. Null, with `problem` set to one
    // line, when not.
    static std::unique_ptr<DaemonWindow> open(unsigned long id, const std::string& displayName,
                                              std::string& problem);
    // The same for the root window of the display's default screen.
    static std::unique_ptr<DaemonWindow> openRoot(const std::string& displayName,
                                                  std::string& problem);
    ~DaemonWindow();
    DaemonWindow(const DaemonWindow&) = delete;
    DaemonWindow& operator=(const DaemonWindow&) = delete;

    _XDisplay* display() const { return display_; }
    unsigned long window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The presenter drawing onto the window: the X server's refusals on what
    // it draws with, like those on the window, mean the window is gone.
    // `closing` while it frees its resources (some went with the window).
    void drawnBy(const x11::FramePresenter* presenter, bool closing = false);

    // Handles every pending event without waiting. True when the window must
    // be drawn anew (exposed or resized).
    bool takeEvents();

    // Waits until an event from the X server arrives or `otherDescriptor`
    // becomes readable (-1: none).
    void waitForEvent(int otherDescriptor);

    // Nobody can see the window: it is unmapped or wholly covered (without
    // a compositing manager, which keeps every window's pixels).
    bool hidden() const { return !mapped_ || covered_; }

    // The window was destroyed, or the X server refused a request on it
    // because it no longer exists.
    bool gone();

    // For the process's Xlib error handler: whether a refused request on
    // the resource is one of those the window's end brings (on the window,
    // or on what draws onto it), and then counts it.
    bool expectsRefusalOn(unsigned long resource);

private:
    static std::unique_ptr<DaemonWindow> watch(_XDisplay* display, unsigned long id,
                                               std::string& problem);
    DaemonWindow(_XDisplay* display, unsigned long window);
    _XDisplay* display_;
    unsigned long window_;
    int width_ = 0;
    int height_ = 0;
    bool gone_ = false;
    bool mapped_ = false;
    bool covered_ = false;
    int refusedRequests_ = 0;  // expected ones, since gone() last looked
    const x11::FramePresenter* presenter_ = nullptr;
    bool presenterClosing_ = false;
};

// A window id as the daemons write it: 0x…
std::string hex(unsigned long id);

}  // namespace platform::hosted

#include "platform/hosted/daemon_window.h"

#include "platform/desktop/resource_shortage.h"
#include "platform/x11/display_open.h"
#include "platform/x11/frame_presenter.h"
#include "platform/x11/x_errors.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform::hosted {
namespace {

// The daemon's window can vanish between any two of our requests (the
// daemon destroys it right after asking us to end), so the X server's
// complaints about it, and about what draws onto it, are expected: they are
// counted, never printed. Any other refusal is a fault of ours or of the
// server: one line and status 2, as on our own windows. The window watched,
// for the error handler, which Xlib calls with no way to pass it.
DaemonWindow* watched = nullptr;

bool expectedRefusal(Display*, const XErrorEvent& error) {
    return watched && watched->expectsRefusalOn(error.resourceid);
}

}  // namespace

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

std::unique_ptr<DaemonWindow> DaemonWindow::open(unsigned long id, const std::string& displayName,
                                                 std::string& problem) {
    std::string refusal;
    Display* display = x11::openDisplay(nullptr, refusal);
    if (!display) {
        desktop::endIfOutOfResources();
        problem = "cannot reach the X display \"" + displayName + "\" to draw in window " + hex(id) +
                  (refusal.empty() ? "" : ": " + refusal);
        return nullptr;
    }
    return watch(display, id, problem);
}

std::unique_ptr<DaemonWindow> DaemonWindow::openRoot(const std::string& displayName,
                                                     std::string& problem) {
    std::string refusal;
    Display* display = x11::openDisplay(nullptr, refusal);
    if (!display) {
        desktop::endIfOutOfResources();
        problem = "cannot reach the X display \"" + displayName + "\" to draw on its root window" +
                  (refusal.empty() ? "" : ": " + refusal);
        return nullptr;
    }
    return watch(display, DefaultRootWindow(display), problem);
}

std::unique_ptr<DaemonWindow> DaemonWindow::watch(Display* display, unsigned long id,
                                                  std::string& problem) {
    std::unique_ptr<DaemonWindow> window(new DaemonWindow(display, id));
    watched = window.get();
    // A broken connection (the X server ended, or killed our client) ends
    // the saver, as on our own windows: Xlib does not let the program go on,
    // and nothing may talk to the server again.
    x11::endOnXErrors(expectedRefusal);
    XWindowAttributes attributes;
    const bool found =
        XGetWindowAttributes(display, id, &attributes) != 0 && window->refusedRequests_ == 0;
    if (!found || attributes.c_class == InputOnly) {
        problem = "window " + hex(id) +
                  (found ? " cannot be drawn in (input only)" : " does not exist on this display");
        return nullptr;
    }
    // Structure: resizes, mapping and the window's end; exposures: what
    // needs drawing; visibility: whether anything of it can be seen.
    XSelectInput(display, id, StructureNotifyMask | ExposureMask | VisibilityChangeMask);
    XSync(display, False);
    if (window->refusedRequests_ != 0) {
        problem = "window " + hex(id) + " does not exist on this display";
        return nullptr;
    }
    window->width_ = attributes.width;
    window->height_ = attributes.height;
    window->mapped_ = attributes.map_state != IsUnmapped;
    return window;
}

DaemonWindow::DaemonWindow(Display* display, unsigned long window)
    : display_(display), window_(window) {}

DaemonWindow::~DaemonWindow() {
    // Refusals the close brings in are still the window's.
    XCloseDisplay(display_);
    if (watched == this) watched = nullptr;
}

void DaemonWindow::drawnBy(const x11::FramePresenter* presenter, bool closing) {
    presenter_ = presenter;
    presenterClosing_ = closing;
}

bool DaemonWindow::expectsRefusalOn(unsigned long resource) {
    if (resource != window_ && !presenterClosing_ &&
        !(presenter_ && presenter_->drawsWith(resource)))
        return false;
    ++refusedRequests_;
    return true;
}

bool DaemonWindow::takeEvents() {
    // XPending reads the connection, almost always for nothing: while
    // frames are shown, each frame's wait for the X server reads it once and
    // takes in whatever came meanwhile.
    if (XQLength(display_) == 0 && presenter_ && presenter_->awaitingServer()) return false;
    bool redraw = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xany.window != window_) continue;
        switch (event.type) {
            case Expose:
                redraw = true;
                break;
            case ConfigureNotify:
                if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
                    width_ = event.xconfigure.width;
                    height_ = event.xconfigure.height;
                    redraw = true;
                }
                break;
            case MapNotify:
                mapped_ = true;
                redraw = true;
                break;
            case UnmapNotify:
                mapped_ = false;
                break;
            case VisibilityNotify:
                covered_ = event.xvisibility.state == VisibilityFullyObscured;
                if (!covered_) redraw = true;
                break;
            case DestroyNotify:
                gone_ = true;
                break;
            default:
                break;
        }
    }
    return redraw && !gone_;
}

void DaemonWindow::waitForEvent(int otherDescriptor) {
    XFlush(display_);
    if (XPending(display_) > 0) return;
    pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {otherDescriptor, POLLIN, 0}};
    while (poll(watched, otherDescriptor >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
    }
}

bool DaemonWindow::gone() {
    if (gone_) return true;
    if (refusedRequests_ == 0) return false;
    // Something was refused: find out whether the window is still there.
    refusedRequests_ = 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window_, &attributes) || refusedRequests_ > 0) gone_ = true;
    return gone_;
}

}  // namespace platform::hosted

/*
 * Runs an Xorg server as a test screen and asks it about its monitors and pointer. The server is
 * started through startXServer, which fills the VirtualScreen whose connection the RandR and
 * XFixes queries use, so those need a started screen. An area from activeMonitors can then cut one
 * monitor's part out of a capture of the whole root window.
 */
#include "tests/support/monitor_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <filesystem>

namespace {

Display* displayOf(const VirtualScreen& screen) { return static_cast<Display*>(screen.connection); }

}  // namespace

// The checks run in order and the first that fails supplies the reason, so later obstacles stay
// unreported until it is gone.
std::string missingMonitorDesktop(const std::string& xorg, const std::string& config) {
    if (xorg.empty()) return "Xorg was not found when the build was configured";
    if (!std::filesystem::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"))
        return "the dummy video driver (xserver-xorg-video-dummy) is not installed";
    if (!std::filesystem::exists(config)) return config + " is missing";
    if (geteuid() != 0) return "Xorg starts only as root here";
    return {};
}

void startMonitorDesktop(VirtualScreen& screen, const std::string& xorg, const std::string& config,
                         const std::string& logFile) {
    // -sharevts -novtswitch: the server stays on the console's current
    // virtual terminal and never switches the machine's console. Its own
    // log goes to logFile; what it prints, beside it.
    startXServer(screen,
                 {xorg, "-config", config, "-noreset", "-nolisten", "tcp", "-sharevts",
                  "-novtswitch", "-logfile", logFile},
                 logFile + ".out");
}

std::vector<MonitorArea> activeMonitors(const VirtualScreen& screen) {
    Display* display = displayOf(screen);
    std::vector<MonitorArea> monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (info == nullptr) return monitors;
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(display, info[i].name);
        MonitorArea monitor{name ? name : "", info[i].x, info[i].y, info[i].width, info[i].height};
        if (name) XFree(name);
        if (info[i].primary) {
            // The primary goes to the front and the rest keep the server's order, so index 0 is
            // the primary whenever there is one.
            monitors.insert(monitors.begin(), monitor);
        } else {
            monitors.push_back(monitor);
        }
    }
    XRRFreeMonitors(info);
    return monitors;
}

RgbImage cropToMonitor(const RgbImage& image, const MonitorArea& monitor) {
    RgbImage part;
    // An area reaching past the image gives an empty 0 x 0 result rather than a partial one: x
    // 1024 with width 1024 needs an image at least 2048 wide.
    if (monitor.x < 0 || monitor.y < 0 || monitor.x + monitor.width > image.width ||
        monitor.y + monitor.height > image.height)
        return part;
    part.width = monitor.width;
    part.height = monitor.height;
    part.pixels.reserve(static_cast<std::size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x)
            part.pixels.push_back(image.at(monitor.x + x, monitor.y + y));
    }
    return part;
}

bool pointerHidden(const VirtualScreen& screen) {
    XFixesCursorImage* cursor = XFixesGetCursorImage(displayOf(screen));
    // A failed query counts as visible, so it cannot pass for a hidden pointer.
    if (cursor == nullptr) return false;
    bool visible = false;
    const std::size_t pixels = static_cast<std::size_t>(cursor->width) * cursor->height;
    // ARGB per pixel; a pixel with any opacity shows.
    for (std::size_t i = 0; i < pixels && !visible; ++i) visible = (cursor->pixels[i] >> 24) != 0;
    XFree(cursor);
    return !visible;
}

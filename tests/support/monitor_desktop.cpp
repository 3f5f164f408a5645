#include "tests/support/monitor_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

Display* displayOf(const VirtualScreen& screen) { return static_cast<Display*>(screen.connection); }

// What the server writes to the -displayfd descriptor once it accepts clients.
std::string readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    const auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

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
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // -sharevts -novtswitch: the server stays on the console's current
    // virtual terminal and never switches the machine's console.
    screen.server = startProcess({xorg, "-displayfd", std::to_string(pipeEnds[1]), "-config", config,
                                  "-noreset", "-nolisten", "tcp", "-sharevts", "-novtswitch",
                                  "-logfile", logFile},
                                 {}, logFile + ".out", {pipeEnds[1]});
    close(pipeEnds[1]);
    const std::string number = readDisplayNumber(pipeEnds[0], std::chrono::seconds(15));
    close(pipeEnds[0]);
    if (number.empty()) {
        killProcess(screen.server);
        throw std::runtime_error("Xorg did not report a display number (see " + logFile + ")");
    }
    screen.name = ":" + number;
    Display* display = XOpenDisplay(screen.name.c_str());
    if (display == nullptr) {
        killProcess(screen.server);
        throw std::runtime_error("cannot connect to Xorg on " + screen.name);
    }
    screen.connection = display;
    screen.mappedWindows = 0;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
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
    if (monitor.x < 0 || monitor.y < 0 || monitor.x + monitor.width > image.width ||
        monitor.y + monitor.height > image.height)
        return part;
    part.width = monitor.width;
    part.height = monitor.height;
    part.pixels.reserve(static_cast<std::size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) part.pixels.push_back(image.at(monitor.x + x, monitor.y + y));
    }
    return part;
}

bool pointerHidden(const VirtualScreen& screen) {
    XFixesCursorImage* cursor = XFixesGetCursorImage(displayOf(screen));
    if (cursor == nullptr) return false;
    bool visible = false;
    const std::size_t pixels = static_cast<std::size_t>(cursor->width) * cursor->height;
    // ARGB per pixel; a pixel with any opacity shows.
    for (std::size_t i = 0; i < pixels && !visible; ++i) visible = (cursor->pixels[i] >> 24) != 0;
    XFree(cursor);
    return !visible;
}

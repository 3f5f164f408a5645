#include "tests/support/virtual_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

Display* displayOf(const VirtualScreen& screen) { return static_cast<Display*>(screen.connection); }

// Gathers bytes until a newline arrives, as the number may come in pieces. Time-out, a poll error
// and end of input all give an empty string even if some digits came: without the newline the
// number could be cut short.
std::string readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        // Recomputed each round, so that several short reads together stay within the one
        // deadline.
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

void startXServer(VirtualScreen& screen, std::vector<std::string> command,
                  const std::string& logFile) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // -displayfd: the server takes a free display number and writes it once
    // it accepts clients, so parallel runs never share a screen.
    const std::string server = command.at(0);
    command.insert(command.begin() + 1, {"-displayfd", std::to_string(pipeEnds[1])});
    screen.server = startProcess(command, {}, logFile, {pipeEnds[1]});
    // With our copy of the write end closed, a server that dies early brings end of input at once
    // instead of the full ten second wait.
    close(pipeEnds[1]);
    const std::string number = readDisplayNumber(pipeEnds[0], std::chrono::seconds(10));
    close(pipeEnds[0]);
    if (number.empty()) {
        killProcess(screen.server);
        throw std::runtime_error(server + " did not report a display number (see " + logFile + ")");
    }
    screen.name = ":" + number;
    Display* display = XOpenDisplay(screen.name.c_str());
    if (display == nullptr) {
        killProcess(screen.server);
        throw std::runtime_error("cannot connect to " + server + " on " + screen.name);
    }
    screen.connection = display;
    screen.mappedWindows = 0;
    screen.createdWindows = 0;
    // On the root window this mask reports its direct children, the top-level windows. The XSync
    // makes sure the server has the selection before the function returns, so windows of clients
    // started later are not missed.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

void startVirtualScreen(VirtualScreen& screen, int width, int height, const std::string& xvfb,
                        const std::string& logFile, const std::vector<std::string>& extraArguments,
                        int depth) {
    const std::string geometry =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> command{xvfb, "-screen", "0", geometry, "-nolisten", "tcp"};
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    startXServer(screen, command, logFile);
}

void stopVirtualScreen(VirtualScreen& screen) {
    // The connection goes first: by default Xlib ends the whole process when it finds the server
    // gone from an open one.
    if (screen.connection != nullptr) XCloseDisplay(displayOf(screen));
    screen.connection = nullptr;
    stopProcess(screen.server, std::chrono::seconds(5));
}

ScreenSize currentScreenSize(const VirtualScreen& screen) {
    // A fresh connection reports the size as it is now, not as it was when
    // ours was opened.
    Display* display = XOpenDisplay(screen.name.c_str());
    if (display == nullptr) return {};
    const ScreenSize size = {DisplayWidth(display, DefaultScreen(display)),
                             DisplayHeight(display, DefaultScreen(display))};
    XCloseDisplay(display);
    return size;
}

RgbImage captureScreen(VirtualScreen& screen) {
    Display* display = displayOf(screen);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    RgbImage image;
    // A failed capture stays 0 x 0, which examineFrame answers with an empty view.
    if (shot == nullptr) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                static_cast<std::uint32_t>(XGetPixel(shot, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(shot);
    return image;
}

void collectWindowEvents(VirtualScreen& screen) {
    Display* display = displayOf(screen);
    // The round trip brings in the events for what the server has done so far; XPending alone
    // could miss those still on their way.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) ++screen.createdWindows;
        if (event.type == MapNotify) {
            ++screen.mappedWindows;
            screen.lastMappedWindow = event.xmap.window;
        }
    }
}

bool waitForMappedWindow(VirtualScreen& screen, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Taken before the first collection, so a map that is queued but not yet counted ends the wait
    // at once, while one counted earlier does not.
    const int before = screen.mappedWindows;
    for (;;) {
        collectWindowEvents(screen);
        if (screen.mappedWindows > before) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool writePng(const RgbImage& image, const std::string& path) {
    png_image description = {};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(image.width);
    description.height = static_cast<png_uint_32>(image.height);
    description.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t pixel : image.pixels) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    // A row stride of 0 tells libpng that the rows are packed without padding, as the loop above
    // leaves them.
    return png_image_write_to_file(&description, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool managerTakesNewWindows(const std::string& display, std::chrono::milliseconds limit) {
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
    const Atom state = XInternAtom(d, "WM_STATE", False);
    const auto deadline = Clock::now() + limit;
    bool managed = false;
    for (auto mapped = Clock::time_point{}; !managed && Clock::now() < deadline;) {
        if (Clock::now() - mapped > milliseconds(500)) {
            XUnmapWindow(d, probe);
            XMapWindow(d, probe);
            mapped = Clock::now();
        }
        XSync(d, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        managed = XGetWindowProperty(d, probe, state, 0, 2, False, AnyPropertyType, &type, &format,
                                     &count, &left, &data) == Success &&
                  type != None;
        if (data) XFree(data);
        if (!managed) std::this_thread::sleep_for(milliseconds(20));
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return managed;
}

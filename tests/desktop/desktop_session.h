// What the end-to-end tests drive: a private Xvfb screen, the saver as a
// child process, input through xdotool, screenshots through ImageMagick's
// import, and a watch on the windows that appear on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A program the tests need, looked up on PATH; empty when it is missing.
std::string findTool(const std::string& name);

class XvfbScreen {
public:
    // Starts Xvfb on a display number it picks itself (no clash with other
    // test runs), at the size given, 24-bit colour.
    XvfbScreen(int width, int height);
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"

private:
    int pid_ = -1;
    std::string display_;
};

// The saver or a tool, run as a child with DISPLAY set as asked (unset when
// empty) and WAYLAND_DISPLAY always unset, so SDL uses our screen.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::string& display,
          const std::vector<std::string>& extraEnvironment = {});
    ~Child();  // a child still running is killed
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code once the child has ended within the time, else none
    // (a child killed by a signal reports 128 + the signal).
    std::optional<int> waitForExit(milliseconds limit);
    bool running();
    int pid() const { return pid_; }
    std::string errorOutput() const;  // what it wrote to stderr so far

private:
    int pid_ = -1;
    std::optional<int> exitCode_;
    std::string errorFile_;
};

// Runs a tool to its end (at most 10 s); its exit code.
int runTool(const std::vector<std::string>& command, const std::string& display);

// Windows mapped on the screen's root, seen from a client of our own.
class WindowWatch {
public:
    explicit WindowWatch(const std::string& display);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // Waits until a top-level window has been mapped; false on time-out.
    bool waitForMappedWindow(milliseconds limit);
    // Top-level windows created since the watch began.
    int windowsCreated();

private:
    void drain(milliseconds limit, bool untilMapped);
    void* connection_ = nullptr;
    int created_ = 0;
    int mapped_ = 0;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB per pixel, row by row
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// `import -window root` into the file, read back; none when that failed.
std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& file);

}  // namespace desktop_test

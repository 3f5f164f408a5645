// What the desktop end-to-end tests drive, over the shared test support: a
// private Xvfb screen, the saver as a child process, input through xdotool,
// screenshots, and the windows that appear on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/virtual_screen.h"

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

    bool running() const { return screen_.connection != nullptr; }
    const std::string& display() const { return screen_.name; }  // ":N"
    VirtualScreen& screen() { return screen_; }

private:
    VirtualScreen screen_;
};

// The saver or a tool, run as a child with DISPLAY set as asked (unset when
// empty) and WAYLAND_DISPLAY always unset, so SDL uses our screen.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::string& display,
          const std::vector<std::string>& extraEnvironment = {});
    ~Child();  // a child still running is stopped
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code once the child has ended within the time, else none
    // (a child killed by a signal reports 128 + the signal).
    std::optional<int> waitForExit(milliseconds limit);
    bool running();
    int pid() const { return process_.pid; }
    std::string errorOutput() const;  // what it wrote to stderr so far

private:
    ChildProcess process_;
    std::optional<int> exitCode_;
    std::string errorFile_;
};

// Runs a tool to its end (at most 10 s); its exit code.
int runTool(const std::vector<std::string>& command, const std::string& display);

// Windows mapped on the screen's root from the moment the watch begins.
class WindowWatch {
public:
    explicit WindowWatch(XvfbScreen& screen);

    // Waits until a top-level window has been mapped; false on time-out.
    bool waitForMappedWindow(milliseconds limit);
    // Top-level windows created since the watch began.
    int windowsCreated();

private:
    VirtualScreen& screen_;
    int createdBefore_ = 0;
};

// The screen's pixels, also written to the file for a person to look at;
// none when the screen could not be read.
std::optional<RgbImage> takeScreenshot(XvfbScreen& screen, const std::string& file);

// The saver's image's palette as the displays receive it (entries repeat,
// so the set holds fewer than 256 colours).
std::set<std::uint32_t> convertedPaletteColours(const std::string& imageFile);

}  // namespace desktop_test

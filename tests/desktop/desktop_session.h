// What the desktop end-to-end tests drive, over the shared test support: a
// private Xvfb screen, the saver as a child process, input through xdotool,
// screenshots, and the windows that appear on the screen.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/virtual_screen.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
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
    // test runs), at the size and depth given (24-bit colour unless told),
    // with Xvfb's further options.
    XvfbScreen(int width, int height, int depth = 24, const std::vector<std::string>& options = {});
    ~XvfbScreen();
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    bool running() const { return screen_.connection != nullptr; }
    const std::string& display() const { return screen_.name; }  // ":N"
    VirtualScreen& screen() { return screen_; }
    void end();  // the server goes away now, with its clients' connections

private:
    VirtualScreen screen_;
};

// The saver or a tool, run as a child with DISPLAY set as asked (unset when
// empty) and WAYLAND_DISPLAY always unset, so SDL uses our screen. Extra
// entries are NAME=VALUE, or a bare NAME to unset it.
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
    // The X id of the window mapped last (0 before any).
    unsigned long lastMapped() const { return screen_.lastMappedWindow; }

private:
    VirtualScreen& screen_;
    int createdBefore_ = 0;
};

// Destroys a window from the test's own client, as another program would.
void destroyWindow(XvfbScreen& screen, unsigned long window);

// For the given time, windows over one half of the screen or the other come
// and go (each lives a moment, the next one is shown before it goes), with
// the input focus on no window, as short-lived programs on a desktop
// without a manager leave it. At the end none is left.
void flickerWindowsOver(XvfbScreen& screen, milliseconds time);

// Whether the window has the input focus within the time.
bool waitForFocus(XvfbScreen& screen, unsigned long window, milliseconds limit);

// The screen's pixels, also written to the file for a person to look at;
// none when the screen could not be read.
std::optional<RgbImage> takeScreenshot(XvfbScreen& screen, const std::string& file);

// The saver's image's palette as the displays receive it (entries repeat,
// so the set holds fewer than 256 colours).
std::set<std::uint32_t> convertedPaletteColours(const std::string& imageFile);

// What the screen shows, read with Xlib: per pixel the red, green and blue
// components at the visual's own precision (`bits` each: the TrueColor
// fields at their masks; 8 for colours from the installed colormap), as
// red << 20 | green << 10 | blue.
struct ScreenColours {
    int width = 0;
    int height = 0;
    int bits[3] = {8, 8, 8};
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<ScreenColours> readScreen(XvfbScreen& screen);

// The saver's image's palette as convertedPaletteColours, in the form and at
// the precision readScreen gives for the screen it read (at 15 and 16 bits
// the colours cut to the visual's fields).
std::set<std::uint32_t> paletteAsShown(const std::string& imageFile, const ScreenColours& shot);

// The id of a visual of the screen with the X visual class (GrayScale...)
// given by name, 0 for none.
unsigned long visualOfClass(XvfbScreen& screen, const std::string& visualClass);

}  // namespace desktop_test

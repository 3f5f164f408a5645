// A private X screen for one test: an Xvfb server on a display number it
// picks itself (so parallel runs never collide), and an Xlib connection for
// screenshots, the screen's size and the windows mapped on it.
#pragma once

#include "tests/support/child_process.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct VirtualScreen {
    ChildProcess server;
    std::string name;  // ":N", for DISPLAY
    void* connection = nullptr;
    int mappedWindows = 0;               // top-level maps seen since the screen started
    int createdWindows = 0;              // top-level windows created since then
    unsigned long lastMappedWindow = 0;  // the X id of the last one mapped
};

// Starts Xvfb with one screen of the given size at the depth (and any
// further arguments) and connects to it; throws if the server does not come
// up within a few seconds. Its output goes to logFile, or nowhere when empty.
void startVirtualScreen(VirtualScreen& screen, int width, int height, const std::string& xvfb,
                        const std::string& logFile,
                        const std::vector<std::string>& extraArguments = {}, int depth = 24);
// The same for any X server: command is its path and arguments, to which
// -displayfd is added.
void startXServer(VirtualScreen& screen, std::vector<std::string> command,
                  const std::string& logFile);
void stopVirtualScreen(VirtualScreen& screen);

// The screen's current size, as a new client would see it.
ScreenSize currentScreenSize(const VirtualScreen& screen);

// The root window's pixels.
RgbImage captureScreen(VirtualScreen& screen);

// Counts the top-level windows created and mapped since the last call into
// createdWindows and mappedWindows.
void collectWindowEvents(VirtualScreen& screen);

// Waits until one more top-level window has been mapped; false on time-out.
bool waitForMappedWindow(VirtualScreen& screen, std::chrono::milliseconds limit);

// Writes the image as a PNG, for a person to look at after a failure.
bool writePng(const RgbImage& image, const std::string& path);

// Whether a window manager takes over the windows mapped from now on. One
// that owns its selection may still be starting: openbox then drops the map
// requests that come meanwhile, and SDL waits for ever for the saver's
// window to be shown. A probe window that it marks as managed (WM_STATE),
// mapped again now and then, says it is done.
bool managerTakesNewWindows(const std::string& display, std::chrono::milliseconds limit);

// A desktop of several monitors for one test: Xorg with the dummy video
// driver and the two-monitor configuration (two-monitors.conf), on a display
// number it picks itself, served as a VirtualScreen so that screenshots and
// window counts work as on Xvfb. Xorg needs root.
#pragma once

#include "tests/support/virtual_screen.h"

#include <string>
#include <vector>

struct MonitorArea {
    std::string output;  // "DUMMY0"...
    int x = 0, y = 0, width = 0, height = 0;
};

// Why a monitor desktop cannot be had here, or empty when it can.
std::string missingMonitorDesktop(const std::string& xorg, const std::string& config);

// Starts the server and connects to it; throws if it does not come up
// within a few seconds (its log is at logFile).
void startMonitorDesktop(VirtualScreen& screen, const std::string& xorg, const std::string& config,
                         const std::string& logFile);

// The monitors switched on now, in RandR's order (the primary first).
std::vector<MonitorArea> activeMonitors(const VirtualScreen& screen);

// The part of the image that a monitor shows.
RgbImage cropToMonitor(const RgbImage& image, const MonitorArea& monitor);

// Whether the pointer, wherever it is, shows no visible pixel.
bool pointerHidden(const VirtualScreen& screen);

// The saver run as a client of a test's Wayland desktop, and what its
// outputs show.
#pragma once

#include "tests/support/frame_view.h"
#include "tests/support/wayland/wayland_desktop.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace wayland_test {

using Clock = std::chrono::steady_clock;

// The converted palette of the saver's image.
std::set<std::uint32_t> saverPalette();

// Starts the saver natively on the desktop (DISPLAY unset). Standard error
// goes to errorFile on its own; extra: further NAME=value entries; unset:
// further names left out; inherited: descriptors it keeps.
ChildProcess startSaver(const WaylandDesktop& desktop, const std::string& logDir,
                        const std::vector<std::string>& extra = {},
                        const std::vector<std::string>& unset = {},
                        const std::vector<int>& inherited = {});

// Screenshots of every output of the desktop, each judged (the compositor
// scales the whole frame; pixels within two of its edge are judged by
// neither count).
std::vector<FrameView> examineOutputs(const WaylandDesktop& desktop,
                                      const std::set<std::uint32_t>& palette,
                                      const std::string& keepIn = "");

// The distinct frame rows the screenshot shows in the 640 x 480 frame
// fitted into it: runs of equal rows, counted over the frame's inner
// columns. A frame scaled once with sharp blocks shows all 480 (a few
// fewer where neighbouring rows of the picture are alike), each run at
// least as tall as the scale's whole part; one drawn smaller and enlarged
// by the compositor shows fewer, a blurred one more, one scaled twice has
// shorter runs among the longer.
struct FrameRows {
    int runs = 0;
    int shortest = 0;      // of the runs not at the frame's top or bottom edge
    int fittedHeight = 0;  // the frame's height on the screenshot
};
FrameRows frameRowsShown(const RgbImage& shot);

// Waits until every output shows a lit relief (while running stays true).
bool waitUntilDrawing(const WaylandDesktop& desktop, const std::set<std::uint32_t>& palette,
                      ChildProcess& saver, std::chrono::milliseconds limit);

// What the saver's protocol log (WAYLAND_DEBUG=client, on its standard
// error) shows so far.
struct Requests {
    int fullscreen = 0;     // xdg_toplevel.set_fullscreen
    int commits = 0;        // wl_surface.commit after an attach: frames handed over
    int pointerEnters = 0;  // wl_pointer.enter events
    int pointerHidden = 0;  // wl_pointer.set_cursor with no surface
    int otherLines = 0;     // lines that are not the protocol log's
    // Where the compositor offers them: xdg-decoration (each toplevel asked
    // for none: set_mode(client_side)) and fractional scales.
    bool decorationsOffered = false;
    int decorationsDeclined = 0;
    bool fractionalScalesOffered = false;
    int fractionalScalesAsked = 0;
    std::set<std::string> surfacesShown;  // "wl_surface@N" of every frame handed over
};
Requests requestsIn(const std::string& log);

// The lines of a text file.
std::vector<std::string> linesOf(const std::string& file);

}  // namespace wayland_test

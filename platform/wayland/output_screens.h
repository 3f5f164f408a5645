// The compositor's outputs and the saver's full-screen surface on each.
//
// The layer's displays are the outputs there were when the saver connected,
// in the compositor's order; their count never changes. An output that
// appears later gets a surface too, showing display 0's frame; one that goes
// takes its surface with it, and its display then shows nowhere.
//
// Each surface is an xdg_toplevel made full screen on its output. Where the
// compositor scales, the 640 x 480 frame goes to it as it is, on a
// subsurface that the compositor scales to fit (aspect kept) over a black
// background of one pixel scaled to the whole output; elsewhere the frame is
// scaled here into a buffer the output's size. Two buffers per surface:
// one is written while the compositor holds the other. A surface is drawn
// only once the compositor has shown the last frame (its frame callback):
// one it does not show is not drawn at all.
#pragma once

#include "platform/desktop/scaling.h"
#include "platform/host/host.h"

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::wayland {

// Who scales the frame onto the outputs (the compositor only where it has a
// viewporter).
using desktop::Scaling;
void chooseScaling(Scaling scaling);

// From the registry.
void addOutput(std::uint32_t global, wl_output* output);
void removeOutput(std::uint32_t global);

// Fixes the layer's displays: the outputs known now.
void fixDisplays();
int displayCount();
DisplayMode modeOfDisplay(int display);

void openScreen(int display, const std::string& title);
void closeScreen(int display);
void closeAllScreens();

// Takes the display's frame and hands what changed to every surface that
// shows it and can take it now; returns whether any frame reached the
// compositor.
bool presentFrame(int display, const DisplayFrame& frame);

// The rectangle of the display's frame as last taken, into rows `pitch`
// apart, `pixels` at its top-left. Every presentFrame of an 8-bit frame
// keeps what changed, whether or not a surface shows it; the frame stays
// when surfaces or outputs go.
void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch);

// Whether the surface that paces the display (its own, else any other) can
// take a frame now: the compositor has shown the last one and a buffer is
// free. Without any surface, never.
bool readyForFrame(int display);

// Where a point on one of the saver's surfaces lies in the saver window's
// coordinates (display 0's output at 0, 0); none for a surface not ours.
struct Point {
    int x = 0;
    int y = 0;
};
std::optional<Point> placeOf(wl_surface* surface, double x, double y);

}  // namespace platform::wayland

// The one connection to the Wayland compositor and the globals it offers:
// made on first use, read and written only through these calls, so that a
// compositor going away is noticed wherever the saver happens to be, and
// ends it at once with one line and exit status 2 (the desktop's end).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>

struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;

namespace platform::wayland {

struct Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* windowManager = nullptr;
    wp_viewporter* viewporter = nullptr;  // null where the compositor cannot scale
    // Null where the compositor tells no fractional scale (it then says
    // the next whole one on each output).
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    // Null where the compositor decides on title bars alone.
    zxdg_decoration_manager_v1* decorations = nullptr;
    // Whether it takes buffers of a graphics card (linux-dmabuf): it then
    // composites on one, where scaling costs it next to nothing.
    bool composesOnGraphicsCard = false;
};

// Connects to the compositor, through the descriptor WAYLAND_SOCKET hands
// over where there is one (as every libwayland client does), else to the
// one WAYLAND_DISPLAY names, and learns its globals and outputs. False,
// after one line on stderr, where there is none to reach or it does not
// answer within a few seconds; a compositor that lacks what every frame
// needs ends the program. From then on SIGTERM and SIGINT ask the program
// to close, as input would.
bool connect(const std::string& displayName, const std::string& handedSocket);

// The globals once connected (all null before).
const Globals& globals();

// Sends what is queued and handles every event that has arrived, waiting up
// to `timeoutMs` milliseconds for one when none has (0: no wait, -1: no
// limit). A close signal ends the wait.
void dispatch(int timeoutMs);

// Sends what is queued.
void flush();

}  // namespace platform::wayland

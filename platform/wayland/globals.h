// The compositor's globals the saver binds, once connected.
#pragma once

#include <wayland-client.h>

struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;

namespace platform::wayland {

struct Globals {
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

}  // namespace platform::wayland

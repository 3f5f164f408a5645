// The compositor's seats and the keyboards and pointers they have, which
// come and go while the saver runs (a keyboard plugged in, a virtual one
// made): each one that appears is taken up. Their input reaches the layer
// through platform/host/input.h; the pointer is hidden over the saver's
// surfaces.
#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace platform::wayland {

// From the registry.
void addSeat(std::uint32_t global, wl_seat* seat);
void removeSeat(std::uint32_t global);

// A surface of ours is going: no pointer is over it any more.
void forgetSurface(wl_surface* surface);

}  // namespace platform::wayland

// The compositor's seats and the keyboards and pointers they have, which
// come and go while the saver runs (a keyboard plugged in, a virtual one
// made): each one that appears is taken up. Their input reaches the layer
// through platform/host/input.h; the pointer is hidden over the saver's
// surfaces; the keyboards' focus is the desktop's hold on the saver.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::wayland {

class DesktopHold;
class Screens;

class Seats;

struct Seat {
    Seats* seats = nullptr;  // its owner, for the events
    std::uint32_t global = 0;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_surface* pointerSurface = nullptr;  // the surface of ours under the pointer
    bool keyboardFocused = false;          // on one of our surfaces
    int altKeysHeld = 0;
};

class Seats {
public:
    Seats(const Screens& screens, DesktopHold& hold) : screens(screens), hold(hold) {}
    ~Seats();
    Seats(const Seats&) = delete;
    Seats& operator=(const Seats&) = delete;

    // From the registry.
    void add(std::uint32_t global, wl_seat* seat);
    void remove(std::uint32_t global);

    // A surface of ours is going: no pointer is over it any more.
    void forgetSurface(wl_surface* surface);

    // What the seats' events reach.
    const Screens& screens;
    DesktopHold& hold;

private:
    std::vector<std::unique_ptr<Seat>> seats_;
};

}  // namespace platform::wayland

// The monitors of an X desktop change while the saver runs (xrandr: a new
// screen size, a monitor added or switched off). RandR tells every client
// that asks; SDL keeps those notifications to itself, so a connection of
// our own asks for them.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace platform::sdl {

class MonitorWatch {
public:
    MonitorWatch() = default;
    ~MonitorWatch() { stop(); }
    MonitorWatch(const MonitorWatch&) = delete;
    MonitorWatch& operator=(const MonitorWatch&) = delete;

    // Starts watching the monitors of the window's X screen.
    void watch(SDL_Window* window);

    // Ends the watch (its connection is closed).
    void stop();

    // Takes the notifications that arrived, without waiting; after any, the
    // monitors switched on now.
    std::optional<std::vector<SDL_Rect>> changes();

private:
    std::vector<SDL_Rect> activeMonitors();
    bool notificationWaiting();

    Display* watcher_ = nullptr;  // our own connection, for RandR's notifications
    Window root_ = 0;
    int notificationBase_ = 0;  // RandR's first event number
};

}  // namespace platform::sdl

// Another client's window on a test's Wayland desktop: a plain xdg_toplevel
// of one flat colour (magenta, in no palette of the saver's), mapped as a
// terminal or a dialog would be, on a connection of its own.
#pragma once

#include <string>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_surface;
struct wl_buffer;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;

class OtherWindow {
public:
    // socketPath: the compositor's socket, as an absolute path; appId: what
    // the desktop knows the window by ("[app_id=...]" in swaymsg).
    OtherWindow(const std::string& socketPath, const std::string& appId);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Whether it is mapped: configured and showing its colour.
    bool shown() const { return shown_; }

    // Answers what the compositor asked since (its pings, new sizes).
    void serve();

    // Reached from the protocol's listeners.
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* windowManager = nullptr;
    void configured(unsigned serial);

private:
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* shellSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool shown_ = false;
};

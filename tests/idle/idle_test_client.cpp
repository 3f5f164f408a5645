// What holds the screen saver off in the tests of marevo-idle, one program
// for the three ways clients do it, each as a video player would:
//   wayland-inhibit   a window (a visible surface) with an idle inhibitor
//   x-suspend         the X screen saver suspended (XScreenSaverSuspend)
//   dbus-inhibit      org.freedesktop.ScreenSaver.Inhibit on the session bus
//   gnome-session     GNOME's session manager with an idle inhibitor: it
//                     owns org.gnome.SessionManager and says IsInhibited for
//                     the idle flag until told otherwise
// and two stand-ins for what a saver daemon needs or is, where Debian 12
// has no daemon that runs headless:
//   xfce4-screensaver owns org.xfce.ScreenSaver on the session bus, as the
//                     daemon does (Debian 12 has no xfce4-screensaver)
//   logind            logind as far as light-locker asks it at its start
//                     (GetSessionByPID), on the system bus that
//                     DBUS_SYSTEM_BUS_ADDRESS names
// It says "ready" once it holds it, then reads lines from standard input:
// "uninhibit" (dbus-inhibit: UnInhibit; gnome-session: the inhibitor goes,
// InhibitorRemoved), answered "ok"; at the end of its
// input it ends, and what it held goes with its connection.
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Blocks until standard input ends, handing each line to onLine; polls
// the extra descriptor too (a Wayland connection), calling onReadable.
template <typename Line, typename Readable>
void serve(int extra, Line onLine, Readable onReadable) {
    std::string pending;
    for (;;) {
        pollfd looks[2] = {{0, POLLIN, 0}, {extra, POLLIN, 0}};
        if (poll(looks, extra >= 0 ? 2 : 1, -1) < 0) return;
        if (extra >= 0 && looks[1].revents != 0 && !onReadable()) return;
        if (looks[0].revents == 0) continue;
        char buffer[256];
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            onLine(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

struct Wayland {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitor = nullptr;
    bool configured = false;
};

void global(void* data, wl_registry* registry, std::uint32_t id, const char* interface,
            std::uint32_t) {
    auto* w = static_cast<Wayland*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        w->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, id, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, id, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        w->shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, id, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        w->inhibitor = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, id, &zwp_idle_inhibit_manager_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};
void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener = {ping};
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<Wayland*>(data)->configured = true;
}
const xdg_surface_listener surfaceListener = {surfaceConfigure};
void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void toplevelClose(void*, xdg_toplevel*) {}
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                toplevelCapabilities};

int waylandInhibit() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return std::fprintf(stderr, "no Wayland display\n"), 1;
    Wayland w;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &w);
    wl_display_roundtrip(display);
    if (!w.compositor || !w.shm || !w.shell || !w.inhibitor)
        return std::fprintf(stderr, "the compositor lacks a global this client needs\n"), 1;
    xdg_wm_base_add_listener(w.shell, &shellListener, nullptr);
    wl_surface* surface = wl_compositor_create_surface(w.compositor);
    xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(w.shell, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &w);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "video");
    wl_surface_commit(surface);
    while (!w.configured && wl_display_dispatch(display) >= 0) {
    }
    // A grey 256 x 256 picture: a surface that is shown.
    constexpr int side = 256, stride = side * 4, size = stride * side;
    const int memory = memfd_create("picture", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, size) != 0) return 1;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    std::memset(pixels, 0x80, size);
    wl_shm_pool* pool = wl_shm_create_pool(w.shm, memory, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, side, side, stride, WL_SHM_FORMAT_XRGB8888);
    zwp_idle_inhibit_manager_v1_create_inhibitor(w.inhibitor, surface);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, side, side);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;
    serve(
        wl_display_get_fd(display), [](const std::string&) {},
        [display] { return wl_display_dispatch(display) >= 0 && wl_display_flush(display) >= 0; });
    wl_display_disconnect(display);
    return 0;
}

int xSuspend() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::fprintf(stderr, "no X display\n"), 1;
    XScreenSaverSuspend(display, True);
    XSync(display, False);
    std::cout << "ready" << std::endl;
    serve(
        -1, [](const std::string&) {}, [] { return true; });
    XCloseDisplay(display);
    return 0;
}

int busInhibit() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return std::fprintf(stderr, "no session bus\n"), 1;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t cookie = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                           "org.freedesktop.ScreenSaver", "Inhibit", &error, &reply, "ss",
                           "marevo-idle test", "a film plays") < 0 ||
        sd_bus_message_read(reply, "u", &cookie) < 0)
        return std::fprintf(stderr, "Inhibit: %s\n", error.message ? error.message : "failed"), 1;
    sd_bus_message_unref(reply);
    std::cout << "ready" << std::endl;
    serve(
        -1,
        [&](const std::string& line) {
            if (line != "uninhibit") return;
            const bool done =
                sd_bus_call_method(bus, "org.freedesktop.ScreenSaver",
                                   "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                   "UnInhibit", nullptr, nullptr, "u", cookie) >= 0;
            std::cout << (done ? "ok" : "failed") << std::endl;
        },
        [] { return true; });
    sd_bus_flush_close_unref(bus);
    return 0;
}

// GNOME's session manager as far as marevo-idle asks it.
struct SessionManager {
    bool inhibited = true;
};

int isInhibited(sd_bus_message* message, void* data, sd_bus_error*) {
    std::uint32_t flags = 0;
    if (sd_bus_message_read(message, "u", &flags) < 0) return -EINVAL;
    const bool idle = (flags & 8) != 0 && static_cast<SessionManager*>(data)->inhibited;
    return sd_bus_reply_method_return(message, "b", idle ? 1 : 0);
}

int gnomeSession() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return std::fprintf(stderr, "no session bus\n"), 1;
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("IsInhibited", "u", "b", isInhibited, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("InhibitorRemoved", "o", 0), SD_BUS_VTABLE_END};
    SessionManager manager;
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/gnome/SessionManager",
                                 "org.gnome.SessionManager", table, &manager) < 0 ||
        sd_bus_request_name(bus, "org.gnome.SessionManager", 0) < 0)
        return std::fprintf(stderr, "cannot serve org.gnome.SessionManager\n"), 1;
    std::cout << "ready" << std::endl;
    const auto process = [bus] {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        return sd_bus_flush(bus) >= 0;
    };
    serve(
        sd_bus_get_fd(bus),
        [&](const std::string& line) {
            if (line != "uninhibit") return;
            manager.inhibited = false;
            const bool sent = sd_bus_emit_signal(bus, "/org/gnome/SessionManager",
                                                 "org.gnome.SessionManager", "InhibitorRemoved",
                                                 "o", "/org/gnome/SessionManager/Inhibitor1") >= 0;
            std::cout << (sent && process() ? "ok" : "failed") << std::endl;
        },
        process);
    sd_bus_flush_close_unref(bus);
    return 0;
}

int getSessionByPid(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "o", "/org/freedesktop/login1/session/c1");
}

// Serves a name (and the objects of table, if any) until standard input ends.
int ownName(bool systemBus, const char* name, const char* path, const char* interface,
            const sd_bus_vtable* table) {
    sd_bus* bus = nullptr;
    if ((systemBus ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus)) < 0)
        return std::fprintf(stderr, "no bus\n"), 1;
    if ((table && sd_bus_add_object_vtable(bus, nullptr, path, interface, table, nullptr) < 0) ||
        sd_bus_request_name(bus, name, 0) < 0)
        return std::fprintf(stderr, "cannot own %s\n", name), 1;
    std::cout << "ready" << std::endl;
    serve(
        sd_bus_get_fd(bus), [](const std::string&) {},
        [bus] {
            while (sd_bus_process(bus, nullptr) > 0) {
            }
            return sd_bus_flush(bus) >= 0;
        });
    sd_bus_flush_close_unref(bus);
    return 0;
}

int logind() {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetSessionByPID", "u", "o", getSessionByPid, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    return ownName(true, "org.freedesktop.login1", "/org/freedesktop/login1",
                   "org.freedesktop.login1.Manager", table);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "wayland-inhibit") return waylandInhibit();
    if (mode == "x-suspend") return xSuspend();
    if (mode == "dbus-inhibit") return busInhibit();
    if (mode == "gnome-session") return gnomeSession();
    if (mode == "xfce4-screensaver")
        return ownName(false, "org.xfce.ScreenSaver", nullptr, nullptr, nullptr);
    if (mode == "logind") return logind();
    std::fprintf(
        stderr,
        "usage: marevo_idle_test_client wayland-inhibit|x-suspend|dbus-inhibit|gnome-session|"
        "xfce4-screensaver|logind\n");
    return 2;
}

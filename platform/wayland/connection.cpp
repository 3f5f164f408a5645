#include "platform/wayland/connection.h"

#include "platform/desktop/desktop_end.h"
#include "platform/desktop/say.h"
#include "platform/wayland/output_screens.h"
#include "platform/wayland/seat_input.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::wayland {
namespace {

Globals state;
std::string name;

void answerPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener windowManagerListener{answerPing};

template <typename Proxy>
Proxy* bind(std::uint32_t global, const wl_interface& interface, std::uint32_t offered,
            std::uint32_t wanted) {
    return static_cast<Proxy*>(
        wl_registry_bind(state.registry, global, &interface, std::min(offered, wanted)));
}

void globalAdded(void*, wl_registry*, std::uint32_t global, const char* interface,
                 std::uint32_t version) {
    const std::string kind = interface;
    if (kind == wl_compositor_interface.name) {
        state.compositor = bind<wl_compositor>(global, wl_compositor_interface, version, 4);
    } else if (kind == wl_subcompositor_interface.name) {
        state.subcompositor =
            bind<wl_subcompositor>(global, wl_subcompositor_interface, version, 1);
    } else if (kind == wl_shm_interface.name) {
        state.shm = bind<wl_shm>(global, wl_shm_interface, version, 1);
    } else if (kind == xdg_wm_base_interface.name) {
        state.windowManager = bind<xdg_wm_base>(global, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(state.windowManager, &windowManagerListener, nullptr);
    } else if (kind == wp_viewporter_interface.name) {
        state.viewporter = bind<wp_viewporter>(global, wp_viewporter_interface, version, 1);
    } else if (kind == "zwp_linux_dmabuf_v1") {
        state.composesOnGraphicsCard = true;
    } else if (kind == wl_output_interface.name) {
        addOutput(global, bind<wl_output>(global, wl_output_interface, version, 3));
    } else if (kind == wl_seat_interface.name) {
        addSeat(global, bind<wl_seat>(global, wl_seat_interface, version, 5));
    }
}

// Outputs and seats come and go; the compositor's own globals stay.
void globalRemoved(void*, wl_registry*, std::uint32_t global) {
    removeOutput(global);
    removeSeat(global);
}

const wl_registry_listener registryListener{globalAdded, globalRemoved};

[[noreturn]] void connectionLost() {
    const int error = wl_display_get_error(state.display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        const std::uint32_t code =
            wl_display_get_protocol_error(state.display, &interface, nullptr);
        desktop::endForLostDesktop("Wayland display " + name +
                                   " ended the connection: protocol error " + std::to_string(code) +
                                   " on " + (interface ? interface->name : "an unknown object"));
    }
    desktop::endForLostDesktop("lost the connection to Wayland display " + name);
}

void roundtrip() {
    if (wl_display_roundtrip(state.display) < 0) connectionLost();
}

}  // namespace

bool connect(const std::string& displayName) {
    if (state.display) return true;
    name = displayName;
    const std::string failure = "cannot connect to Wayland display " + name;
    // The Wayland library would say this itself, in its own words.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (name[0] != '/' && (!runtime || !*runtime)) {
        desktop::say("%s: XDG_RUNTIME_DIR is not set", failure.c_str());
        return false;
    }
    state.display = wl_display_connect(name.c_str());
    if (!state.display) {
        desktop::say("%s", failure.c_str());
        return false;
    }
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &registryListener, nullptr);
    roundtrip();  // the globals
    roundtrip();  // what each output and seat says of itself
    const char* missing = !state.compositor      ? "wl_compositor"
                          : !state.shm           ? "wl_shm"
                          : !state.windowManager ? "xdg_wm_base"
                                                 : nullptr;
    if (missing)
        desktop::endForLostDesktop("cannot show frames on Wayland display " + name +
                                   ": it offers no " + missing);
    return true;
}

const Globals& globals() { return state; }

void flush() {
    if (!state.display) return;
    while (wl_display_flush(state.display) < 0) {
        if (errno != EAGAIN) connectionLost();
        // The socket is full: wait until the compositor has read some.
        pollfd socket{wl_display_get_fd(state.display), POLLOUT, 0};
        if (poll(&socket, 1, 1000) < 0 && errno != EINTR) connectionLost();
    }
}

void dispatch(int timeoutMs) {
    if (!state.display) return;
    while (wl_display_prepare_read(state.display) != 0)
        if (wl_display_dispatch_pending(state.display) < 0) connectionLost();
    // Everything queued goes out before waiting for the answers.
    if (wl_display_flush(state.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(state.display);
        connectionLost();
    }
    pollfd socket{wl_display_get_fd(state.display), POLLIN, 0};
    const int ready = poll(&socket, 1, timeoutMs);
    if (ready > 0) {
        if (wl_display_read_events(state.display) < 0) connectionLost();
    } else {
        wl_display_cancel_read(state.display);
    }
    if (wl_display_dispatch_pending(state.display) < 0) connectionLost();
}

}  // namespace platform::wayland

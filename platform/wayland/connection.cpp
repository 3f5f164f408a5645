#include "platform/wayland/connection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "platform/desktop/desktop_end.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/say.h"
#include "platform/host/input.h"
#include "platform/wayland/close_signals.h"
#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/output_screens.h"
#include "platform/wayland/seat_input.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {
namespace {

// How long the compositor may take to answer the first round trip: it
// answers within milliseconds; one that took the connection and never
// answers must not hold the saver (and swayidle -w waiting on it) for ever.
constexpr int kFirstAnswerMs = 4000;

Globals state;
std::string name;  // for messages: "Wayland display wayland-1"
bool closeSignalled = false;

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
    } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
        state.fractionalScales = bind<wp_fractional_scale_manager_v1>(
            global, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (kind == zxdg_decoration_manager_v1_interface.name) {
        state.decorations = bind<zxdg_decoration_manager_v1>(
            global, zxdg_decoration_manager_v1_interface, version, 1);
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
        desktop::endForLostDesktop(name + " ended the connection: protocol error " +
                                   std::to_string(code) + " on " +
                                   (interface ? interface->name : "an unknown object"));
    }
    desktop::endForLostDesktop("lost the connection to " + name);
}

// Waits for the compositor's events until `timeoutMs` (-1: no limit) has
// passed or one has come, and handles them; a close signal that came on the
// way is handed to the layer. Returns whether the wait ran out.
bool waitForEvents(int timeoutMs) {
    while (wl_display_prepare_read(state.display) != 0)
        if (wl_display_dispatch_pending(state.display) < 0) connectionLost();
    // Everything queued goes out before waiting for the answers.
    if (wl_display_flush(state.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(state.display);
        connectionLost();
    }
    // The hold on the desktop lost: the wait ends when its moment does.
    const std::int64_t holdLeft = holdLeftMs();
    if (holdLeft >= 0 && (timeoutMs < 0 || holdLeft < timeoutMs))
        timeoutMs = static_cast<int>(holdLeft);
    pollfd watched[2] = {{wl_display_get_fd(state.display), POLLIN, 0},
                         {closeSignalDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(state.display) < 0) connectionLost();
    } else {
        wl_display_cancel_read(state.display);
    }
    if (wl_display_dispatch_pending(state.display) < 0) connectionLost();
    if (takeCloseSignal()) {
        closeSignalled = true;
        input::closeRequest();
    }
    if (holdLeftMs() == 0) {
        // Ended as on input, once.
        releaseHold();
        input::closeRequest();
    }
    return ready == 0;
}

void roundDone(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener roundListener{roundDone};

// A round trip that gives up at the deadline (a compositor that took the
// connection but never answers) or on a close signal; returns whether the
// answer came.
bool roundtripBy(std::int64_t deadlineMs) {
    bool done = false;
    wl_callback* callback = wl_display_sync(state.display);
    wl_callback_add_listener(callback, &roundListener, &done);
    while (!done) {
        const std::int64_t left = deadlineMs - desktop::monotonicMilliseconds();
        if (left <= 0 || closeSignalled) {
            wl_callback_destroy(callback);
            return false;
        }
        waitForEvents(static_cast<int>(left));
    }
    return true;
}

// The connection WAYLAND_SOCKET hands over (a descriptor, as libwayland's
// clients take it), or the socket of that name; null after one line.
wl_display* open(const std::string& displayName, const std::string& handedSocket) {
    if (!handedSocket.empty()) {
        char* end = nullptr;
        errno = 0;
        const long fd = std::strtol(handedSocket.c_str(), &end, 10);
        if (errno != 0 || end == handedSocket.c_str() || *end != '\0' || fd < 0 ||
            fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) {
            desktop::say("cannot connect to Wayland: WAYLAND_SOCKET (%s) is not an open descriptor",
                         handedSocket.c_str());
            return nullptr;
        }
        wl_display* display = wl_display_connect_to_fd(static_cast<int>(fd));
        if (!display) desktop::say("cannot connect to %s", name.c_str());
        return display;
    }
    const std::string failure = "cannot connect to " + name;
    // The Wayland library would say this itself, in its own words.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (displayName[0] != '/' && (!runtime || !*runtime)) {
        desktop::say("%s: XDG_RUNTIME_DIR is not set", failure.c_str());
        return nullptr;
    }
    wl_display* display = wl_display_connect(displayName.c_str());
    if (!display) desktop::say("%s", failure.c_str());
    return display;
}

}  // namespace

bool connect(const std::string& displayName, const std::string& handedSocket) {
    if (state.display) return true;
    name = handedSocket.empty() ? "Wayland display " + displayName
                                : "the Wayland connection of WAYLAND_SOCKET";
    state.display = open(displayName, handedSocket);
    if (!state.display) return false;
    catchCloseSignals();
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &registryListener, nullptr);
    // The globals, then what each output and seat says of itself.
    const std::int64_t deadline = desktop::monotonicMilliseconds() + kFirstAnswerMs;
    if (!roundtripBy(deadline) || !roundtripBy(deadline)) {
        if (!closeSignalled)
            desktop::say("%s does not answer (waited %d s)", name.c_str(), kFirstAnswerMs / 1000);
        return false;
    }
    const char* missing = !state.compositor      ? "wl_compositor"
                          : !state.shm           ? "wl_shm"
                          : !state.windowManager ? "xdg_wm_base"
                                                 : nullptr;
    if (missing)
        desktop::endForLostDesktop("cannot show frames on " + name + ": it offers no " + missing);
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
    if (state.display) waitForEvents(timeoutMs);
}

}  // namespace platform::wayland

#include "platform/wayland/connection.h"

#include "platform/desktop/desktop_end.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/say.h"
#include "platform/wayland/close_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::wayland {
namespace {

// The connection WAYLAND_SOCKET hands over (a descriptor, as libwayland's
// clients take it), or the socket of that name; null after one line.
wl_display* connectTo(const std::string& displayName, const std::string& handedSocket,
                      const std::string& name) {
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

void roundDone(void* data, wl_callback* callback, std::uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener roundListener{roundDone};

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& displayName,
                                             const std::string& handedSocket) {
    const std::string name = handedSocket.empty() ? "Wayland display " + displayName
                                                  : "the Wayland connection of WAYLAND_SOCKET";
    wl_display* display = connectTo(displayName, handedSocket, name);
    if (!display) return nullptr;
    catchCloseSignals();
    return std::unique_ptr<Connection>(new Connection(display, name));
}

Connection::~Connection() { wl_display_disconnect(display_); }

void Connection::lost() const {
    const int error = wl_display_get_error(display_);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, nullptr);
        desktop::endForLostDesktop(name_ + " ended the connection: protocol error " +
                                   std::to_string(code) + " on " +
                                   (interface ? interface->name : "an unknown object"));
    }
    desktop::endForLostDesktop("lost the connection to " + name_);
}

void Connection::flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) lost();
        // The socket is full: wait until the compositor has read some.
        pollfd socket{wl_display_get_fd(display_), POLLOUT, 0};
        if (poll(&socket, 1, 1000) < 0 && errno != EINTR) lost();
    }
}

bool Connection::dispatch(int timeoutMs) {
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) lost();
    // Everything queued goes out before waiting for the answers.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        lost();
    }
    pollfd watched[2] = {{wl_display_get_fd(display_), POLLIN, 0},
                         {closeSignalDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, watched[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display_) < 0) lost();
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) lost();
    if (!takeCloseSignal()) return false;
    closeSignalled_ = true;
    return true;
}

bool Connection::roundtripBy(std::int64_t deadlineMs) {
    bool done = false;
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &roundListener, &done);
    while (!done) {
        const std::int64_t left = deadlineMs - desktop::monotonicMilliseconds();
        if (left <= 0 || closeSignalled_) {
            wl_callback_destroy(callback);
            return false;
        }
        dispatch(static_cast<int>(left));
    }
    return true;
}

}  // namespace platform::wayland

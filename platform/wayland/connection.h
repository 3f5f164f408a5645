// The one connection to the Wayland compositor: opened through the
// descriptor WAYLAND_SOCKET hands over where there is one (as every
// libwayland client does), else to the socket WAYLAND_DISPLAY names; read
// and written only through these calls, so that a compositor going away is
// noticed wherever the saver happens to be, and ends it at once with one
// line and exit status 2 (the desktop's end). It knows nothing of what the
// compositor offers: the registry's listener does.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::wayland {

class Connection {
public:
    // Null, after one line on stderr, where there is none to reach. From
    // then on SIGTERM and SIGINT are close signals (close_signals.h).
    static std::unique_ptr<Connection> open(const std::string& displayName,
                                            const std::string& handedSocket);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    // For messages: "Wayland display wayland-1".
    const std::string& name() const { return name_; }

    // Sends what is queued and handles every event that has arrived,
    // waiting up to `timeoutMs` milliseconds for one when none has (0: no
    // wait, -1: no limit); a close signal ends the wait. Returns whether
    // one came.
    bool dispatch(int timeoutMs);

    // Sends what is queued.
    void flush();

    // A round trip that gives up at the deadline (a compositor that took
    // the connection but never answers) or on a close signal; returns
    // whether the answer came.
    bool roundtripBy(std::int64_t deadlineMs);

    // Whether a close signal came while connected.
    bool closeSignalled() const { return closeSignalled_; }

    // The compositor is gone, or ended the connection: one line, exit 2.
    [[noreturn]] void lost() const;

private:
    Connection(wl_display* display, std::string name) : display_(display), name_(std::move(name)) {}

    wl_display* display_;
    std::string name_;
    bool closeSignalled_ = false;
};

}  // namespace platform::wayland

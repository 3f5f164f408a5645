// The session bus, through sd-bus from libsystemd: a small C library that
// every Debian system with systemd already has (libsystemd0), that needs no
// main loop of its own (its one descriptor is polled with ours, and it asks
// for a timeout only while a call is under way), and that follows callers'
// connections (sd_bus_track), which the inhibitions need. GDBus would bring
// GLib's main loop along; libdbus's own authors advise against its low-level
// API for programs.
#pragma once

#include "idle/inhibitions.h"

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace idle {

class SessionBus {
public:
    // The user's session bus, or nothing (with why) where there is none.
    static std::unique_ptr<SessionBus> open(std::string& why);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    sd_bus* bus() const { return bus_; }
    int descriptor() const;
    short events() const;
    // The poll timeout for the bus: -1 unless a call waits for its answer.
    int timeoutMs() const;
    // Handles what came; false when the bus has gone.
    bool process();

    bool hasOwner(const std::string& name) const;
    // The process that owns the name, or -1.
    pid_t ownerPid(const std::string& name) const;

private:
    explicit SessionBus(sd_bus* bus) : bus_(bus) {}
    sd_bus* bus_;
};

// org.freedesktop.ScreenSaver, served by marevo-idle where nobody else
// serves it (plain X sessions, sway): Inhibit and UnInhibit (an inhibition
// also ends with the connection that asked for it), SimulateUserActivity,
// GetActive (whether the saver runs) and the signal ActiveChanged; on both
// paths that clients use, /org/freedesktop/ScreenSaver and /ScreenSaver.
class ScreenSaverService {
public:
    explicit ScreenSaverService(SessionBus& bus) : bus_(bus) {}
    ~ScreenSaverService();
    ScreenSaverService(const ScreenSaverService&) = delete;
    ScreenSaverService& operator=(const ScreenSaverService&) = delete;

    // Takes the name; false where another process holds it (nothing is
    // served then).
    bool take();
    bool inhibited() const { return !inhibitions_.empty(); }
    // Whether the saver runs, for GetActive and ActiveChanged.
    void setActive(bool active);

    // Called when the first inhibition begins (true) or the last one ends.
    std::function<void(bool)> onHeld;
    // Called on SimulateUserActivity.
    std::function<void()> onActivity;

private:
    static int inhibit(sd_bus_message* message, void* data, sd_bus_error* error);
    static int unInhibit(sd_bus_message* message, void* data, sd_bus_error* error);
    static int simulate(sd_bus_message* message, void* data, sd_bus_error* error);
    static int getActive(sd_bus_message* message, void* data, sd_bus_error* error);
    static int connectionGone(sd_bus_track* track, void* data);
    void changed(bool wasInhibited);

    SessionBus& bus_;
    sd_bus_slot* objects_[2] = {nullptr, nullptr};
    bool owned_ = false;
    bool active_ = false;
    Inhibitions inhibitions_;
    std::map<std::string, sd_bus_track*> callers_;
};

// Where the desktop serves the inhibitions itself: whether it says the
// session may not go idle now (GNOME: org.gnome.SessionManager.IsInhibited
// with the idle flag); desktopInhibitor names the desktop that answers,
// empty where none can.
bool desktopInhibitsIdle(SessionBus& bus);
std::string desktopInhibitor(SessionBus& bus);

// Calls back when the desktop's session manager drops an inhibitor
// (GNOME's InhibitorRemoved), for as long as it lives.
class DesktopInhibitorsFollowed {
public:
    DesktopInhibitorsFollowed(SessionBus& bus, std::function<void()> removed);
    ~DesktopInhibitorsFollowed() { sd_bus_slot_unref(slot_); }
    DesktopInhibitorsFollowed(const DesktopInhibitorsFollowed&) = delete;
    DesktopInhibitorsFollowed& operator=(const DesktopInhibitorsFollowed&) = delete;

private:
    static int removed(sd_bus_message* message, void* data, sd_bus_error* error);
    sd_bus_slot* slot_ = nullptr;
    std::function<void()> removed_;
};

// The command name (/proc/PID/comm) of a process, empty when it is gone.
std::string commandOf(pid_t pid);

}  // namespace idle

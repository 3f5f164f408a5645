#include "idle/session_bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <fstream>

namespace idle {

namespace {

constexpr char serviceName[] = "org.freedesktop.ScreenSaver";
constexpr char serviceInterface[] = "org.freedesktop.ScreenSaver";
constexpr const char* objectPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
constexpr char gnomeSession[] = "org.gnome.SessionManager";
constexpr unsigned gnomeInhibitIdle = 8;

}  // namespace

std::unique_ptr<SessionBus> SessionBus::open(std::string& why) {
    sd_bus* bus = nullptr;
    int result = sd_bus_open_user(&bus);
    // The connection is made as the first message goes: the unique name
    // waits for the bus's answer to Hello.
    const char* unique = nullptr;
    if (result >= 0) result = sd_bus_get_unique_name(bus, &unique);
    if (result < 0) {
        why = "no session bus";
        sd_bus_unref(bus);
        return nullptr;
    }
    return std::unique_ptr<SessionBus>(new SessionBus(bus));
}

SessionBus::~SessionBus() { sd_bus_flush_close_unref(bus_); }

int SessionBus::descriptor() const { return sd_bus_get_fd(bus_); }

short SessionBus::events() const {
    const int wanted = sd_bus_get_events(bus_);
    return static_cast<short>(wanted < 0 ? POLLIN : wanted);
}

int SessionBus::timeoutMs() const {
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(bus_, &until) < 0 || until == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    return until <= nowUs ? 0 : static_cast<int>((until - nowUs + 999) / 1000);
}

bool SessionBus::process() {
    int result;
    while ((result = sd_bus_process(bus_, nullptr)) > 0) {
    }
    return result >= 0 && sd_bus_is_open(bus_) > 0;
}

bool SessionBus::hasOwner(const std::string& name) const {
    return sd_bus_get_name_creds(bus_, name.c_str(), 0, nullptr) >= 0;
}

pid_t SessionBus::ownerPid(const std::string& name) const {
    sd_bus_creds* creds = nullptr;
    pid_t pid = -1;
    if (sd_bus_get_name_creds(bus_, name.c_str(), SD_BUS_CREDS_PID, &creds) >= 0) {
        if (sd_bus_creds_get_pid(creds, &pid) < 0) pid = -1;
        sd_bus_creds_unref(creds);
    }
    return pid;
}

ScreenSaverService::~ScreenSaverService() {
    for (sd_bus_slot* slot : objects_) sd_bus_slot_unref(slot);
    for (auto& [owner, track] : callers_) sd_bus_track_unref(track);
    if (owned_) sd_bus_release_name(bus_.bus(), serviceName);
}

bool ScreenSaverService::take() {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ss", "u", inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("UnInhibit", "u", "", unInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SimulateUserActivity", "", "", simulate, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetActive", "", "b", getActive, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActiveChanged", "b", 0),
        SD_BUS_VTABLE_END};
    for (int i = 0; i < 2; ++i)
        if (sd_bus_add_object_vtable(bus_.bus(), &objects_[i], objectPaths[i], serviceInterface,
                                     table, this) < 0)
            return false;
    // No queueing and no taking over: the desktop's own service wins.
    owned_ = sd_bus_request_name(bus_.bus(), serviceName, 0) >= 0;
    if (!owned_) {
        for (sd_bus_slot*& slot : objects_) slot = sd_bus_slot_unref(slot);
    }
    return owned_;
}

void ScreenSaverService::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!owned_) return;
    for (const char* path : objectPaths)
        sd_bus_emit_signal(bus_.bus(), path, serviceInterface, "ActiveChanged", "b",
                           active ? 1 : 0);
}

void ScreenSaverService::changed(bool wasInhibited) {
    if (wasInhibited != inhibited() && onHeld) onHeld(inhibited());
}

int ScreenSaverService::inhibit(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<ScreenSaverService*>(data);
    const char* application = nullptr;
    const char* reason = nullptr;
    const int read = sd_bus_message_read(message, "ss", &application, &reason);
    if (read < 0) return read;
    const char* sender = sd_bus_message_get_sender(message);
    const std::string owner = sender ? sender : "";
    // The inhibition lasts no longer than the caller's connection.
    if (!self->callers_.contains(owner)) {
        sd_bus_track* track = nullptr;
        if (sd_bus_track_new(self->bus_.bus(), &track, connectionGone, self) < 0) return -ENOMEM;
        if (sd_bus_track_add_sender(track, message) < 0) {
            sd_bus_track_unref(track);
            return -ENOMEM;
        }
        self->callers_[owner] = track;
    }
    const bool was = self->inhibited();
    const std::uint32_t cookie = self->inhibitions_.add(owner, application, reason);
    self->changed(was);
    return sd_bus_reply_method_return(message, "u", cookie);
}

int ScreenSaverService::unInhibit(sd_bus_message* message, void* data, sd_bus_error* error) {
    auto* self = static_cast<ScreenSaverService*>(data);
    std::uint32_t cookie = 0;
    const int read = sd_bus_message_read(message, "u", &cookie);
    if (read < 0) return read;
    const char* sender = sd_bus_message_get_sender(message);
    const std::string owner = sender ? sender : "";
    const bool was = self->inhibited();
    if (!self->inhibitions_.remove(cookie, owner))
        return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.InvalidArgs",
                                 "no inhibition %u of this connection", cookie);
    if (!self->inhibitions_.holdsAny(owner)) {
        sd_bus_track_unref(self->callers_[owner]);
        self->callers_.erase(owner);
    }
    self->changed(was);
    return sd_bus_reply_method_return(message, "");
}

int ScreenSaverService::simulate(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<ScreenSaverService*>(data);
    if (self->onActivity) self->onActivity();
    return sd_bus_reply_method_return(message, "");
}

int ScreenSaverService::getActive(sd_bus_message* message, void* data, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "b",
                                      static_cast<ScreenSaverService*>(data)->active_ ? 1 : 0);
}

int ScreenSaverService::connectionGone(sd_bus_track* track, void* data) {
    auto* self = static_cast<ScreenSaverService*>(data);
    for (auto it = self->callers_.begin(); it != self->callers_.end(); ++it) {
        if (it->second != track) continue;
        const bool was = self->inhibited();
        self->inhibitions_.removeOwner(it->first);
        sd_bus_track_unref(track);
        self->callers_.erase(it);
        self->changed(was);
        break;
    }
    return 0;
}

std::string desktopInhibitor(SessionBus& bus) {
    return bus.hasOwner(gnomeSession) ? "GNOME's session manager (org.gnome.SessionManager)" : "";
}

bool desktopInhibitsIdle(SessionBus& bus) {
    if (!bus.hasOwner(gnomeSession)) return false;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    if (sd_bus_call_method(bus.bus(), gnomeSession, "/org/gnome/SessionManager", gnomeSession,
                           "IsInhibited", nullptr, &reply, "u", gnomeInhibitIdle) >= 0)
        sd_bus_message_read(reply, "b", &inhibited);
    sd_bus_message_unref(reply);
    return inhibited != 0;
}

DesktopInhibitorsFollowed::DesktopInhibitorsFollowed(SessionBus& bus, std::function<void()> removed)
    : removed_(std::move(removed)) {
    sd_bus_match_signal(bus.bus(), &slot_, gnomeSession, "/org/gnome/SessionManager", gnomeSession,
                        "InhibitorRemoved", &DesktopInhibitorsFollowed::removed, this);
}

int DesktopInhibitorsFollowed::removed(sd_bus_message*, void* data, sd_bus_error*) {
    auto* self = static_cast<DesktopInhibitorsFollowed*>(data);
    if (self->removed_) self->removed_();
    return 0;
}

std::string commandOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace idle

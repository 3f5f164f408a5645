// Idle from GNOME's compositor: mutter serves org.gnome.Mutter.IdleMonitor
// on the session bus (it offers Wayland clients no idle protocol). An idle
// watch fires each time the idle time reaches the timeout; a second,
// one-off watch counts a timeout afresh from a given moment (restart).
#include "idle/idle_source.h"
#include "idle/saver_process.h"
#include "idle/session_bus.h"

#include <systemd/sd-bus.h>

namespace idle {

namespace {

constexpr char monitorService[] = "org.gnome.Mutter.IdleMonitor";
constexpr char monitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr char monitorInterface[] = "org.gnome.Mutter.IdleMonitor";

class MutterIdle final : public IdleSource {
public:
    MutterIdle(SessionBus& bus, int timeoutSeconds)
        : bus_(bus), timeoutMs_(static_cast<std::uint64_t>(timeoutSeconds) * 1000u) {}

    ~MutterIdle() override {
        sd_bus_slot_unref(fired_);
        sd_bus_slot_unref(gone_);
        for (std::uint32_t watch : {watch_, extra_})
            if (watch != 0) call("RemoveWatch", "u", watch);
    }

    // The watch and the signals; false with why when mutter refuses.
    bool start(std::string& why) {
        if (sd_bus_match_signal(bus_.bus(), &fired_, monitorService, monitorPath, monitorInterface,
                                "WatchFired", watchFired, this) < 0 ||
            sd_bus_add_match(bus_.bus(), &gone_,
                             "type='signal',sender='org.freedesktop.DBus',"
                             "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                             "arg0='org.gnome.Mutter.IdleMonitor'",
                             ownerChanged, this) < 0) {
            why = "cannot follow GNOME's idle monitor on the session bus";
            return false;
        }
        watch_ = addWatch(timeoutMs_);
        if (watch_ == 0) why = "GNOME's idle monitor refused an idle watch";
        return watch_ != 0;
    }

    std::string name() const override { return "org.gnome.Mutter.IdleMonitor on the session bus"; }

    void restart() override {
        if (extra_ != 0) call("RemoveWatch", "u", extra_);
        extra_ = 0;
        sd_bus_message* reply = nullptr;
        std::uint64_t idleMs = 0;
        if (sd_bus_call_method(bus_.bus(), monitorService, monitorPath, monitorInterface,
                               "GetIdletime", nullptr, &reply, "") >= 0)
            sd_bus_message_read(reply, "t", &idleMs);
        sd_bus_message_unref(reply);
        if (idleMs > 0) extra_ = addWatch(idleMs + timeoutMs_);
    }

    void simulateActivity() override {
        if (!call("ResetIdletime", "")) restart();
    }

private:
    template <typename... Values>
    bool call(const char* method, const char* types, Values... values) {
        return sd_bus_call_method(bus_.bus(), monitorService, monitorPath, monitorInterface, method,
                                  nullptr, nullptr, types, values...) >= 0;
    }

    std::uint32_t addWatch(std::uint64_t intervalMs) {
        sd_bus_message* reply = nullptr;
        std::uint32_t id = 0;
        if (sd_bus_call_method(bus_.bus(), monitorService, monitorPath, monitorInterface,
                               "AddIdleWatch", nullptr, &reply, "t", intervalMs) >= 0)
            sd_bus_message_read(reply, "u", &id);
        sd_bus_message_unref(reply);
        return id;
    }

    static int watchFired(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<MutterIdle*>(data);
        std::uint32_t id = 0;
        if (sd_bus_message_read(message, "u", &id) < 0) return 0;
        if (id == self->watch_) self->idle_ = true;
        if (id != 0 && id == self->extra_) {
            self->idle_ = true;
            self->call("RemoveWatch", "u", self->extra_);
            self->extra_ = 0;
        }
        return 0;
    }

    static int ownerChanged(sd_bus_message* message, void*, sd_bus_error*) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
        if (std::string(name) == monitorService && (after == nullptr || *after == '\0'))
            desktopLost("GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) left the session bus");
        return 0;
    }

    SessionBus& bus_;
    std::uint64_t timeoutMs_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* gone_ = nullptr;
    std::uint32_t watch_ = 0;
    std::uint32_t extra_ = 0;
};

}  // namespace

std::unique_ptr<IdleSource> openMutterIdle(SessionBus& bus, int timeoutSeconds, std::string& why) {
    if (!bus.hasOwner(monitorService)) {
        why = "nothing serves org.gnome.Mutter.IdleMonitor";
        return nullptr;
    }
    auto source = std::make_unique<MutterIdle>(bus, timeoutSeconds);
    if (!source->start(why)) return nullptr;
    return source;
}

}  // namespace idle

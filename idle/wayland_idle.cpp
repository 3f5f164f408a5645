// Idle from the Wayland compositor: ext-idle-notify-v1 where it is offered
// (KWin), else KDE's older org_kde_kwin_idle (sway 1.7 offers only that).
// The compositor sends the idle event itself and holds it back while a
// client keeps an idle inhibitor on a visible surface (a video player).
#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "idle/idle_source.h"
#include "idle/saver_process.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace idle {

namespace {

class WaylandIdle final : public IdleSource {
public:
    WaylandIdle(wl_display* display, int timeoutSeconds) : display_(display) {
        timeoutMs_ = static_cast<std::uint32_t>(timeoutSeconds) * 1000u;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        wl_display_roundtrip(display_);
    }

    ~WaylandIdle() override {
        disarm();
        if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
        if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
        if (seat_) wl_seat_destroy(seat_);
        if (registry_) wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    // Whether the compositor offers a seat and one of the two protocols.
    std::string missing() const {
        if (!seat_) return "the Wayland compositor has no seat";
        if (!notifier_ && !kdeIdle_)
            return "the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
        return {};
    }

    std::string name() const override {
        const char* shown = std::getenv("WAYLAND_DISPLAY");
        return std::string(notifier_ ? "ext-idle-notify-v1" : "org_kde_kwin_idle") +
               " on Wayland display " + (shown ? shown : "wayland-0");
    }

    int descriptor() const override { return wl_display_get_fd(display_); }

    void beforePoll() override {
        if (wl_display_dispatch_pending(display_) < 0) lost();
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost();
    }

    void afterPoll(short revents) override {
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0 && wl_display_dispatch(display_) < 0)
            lost();
    }

    void restart() override {
        disarm();
        arm();
    }

    void arm() {
        if (notifier_) {
            notification_ =
                ext_idle_notifier_v1_get_idle_notification(notifier_, timeoutMs_, seat_);
            ext_idle_notification_v1_add_listener(notification_, &notificationListener, this);
        } else {
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeoutMs_);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &timeoutListener, this);
        }
    }

private:
    void disarm() {
        if (notification_) ext_idle_notification_v1_destroy(notification_);
        if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
        notification_ = nullptr;
        kdeTimeout_ = nullptr;
    }

    [[noreturn]] void lost() {
        const char* shown = std::getenv("WAYLAND_DISPLAY");
        desktopLost(std::string("lost the connection to Wayland display ") +
                    (shown ? shown : "wayland-0"));
    }

    static void global(void* data, wl_registry* registry, std::uint32_t id, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<WaylandIdle*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            self->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
            self->notifier_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registry, id, &ext_idle_notifier_v1_interface, 1));
        } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
            self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registry, id, &org_kde_kwin_idle_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static void idled(void* data, ext_idle_notification_v1*) {
        static_cast<WaylandIdle*>(data)->idle_ = true;
    }
    static void resumed(void*, ext_idle_notification_v1*) {}
    static void kdeIdled(void* data, org_kde_kwin_idle_timeout*) {
        static_cast<WaylandIdle*>(data)->idle_ = true;
    }
    static void kdeResumed(void*, org_kde_kwin_idle_timeout*) {}

    static constexpr wl_registry_listener registryListener = {global, globalRemove};
    static constexpr ext_idle_notification_v1_listener notificationListener = {idled, resumed};
    static constexpr org_kde_kwin_idle_timeout_listener timeoutListener = {kdeIdled, kdeResumed};

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    std::uint32_t timeoutMs_ = 0;
};

}  // namespace

std::unique_ptr<IdleSource> openWaylandIdle(int timeoutSeconds, std::string& why) {
    const char* shown = std::getenv("WAYLAND_DISPLAY");
    if (shown == nullptr || *shown == '\0') {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        why = std::string("cannot connect to Wayland display ") + shown;
        return nullptr;
    }
    auto source = std::make_unique<WaylandIdle>(display, timeoutSeconds);
    why = source->missing();
    if (!why.empty()) return nullptr;
    source->arm();
    return source;
}

}  // namespace idle

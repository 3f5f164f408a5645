#include "platform/wayland/client.h"

#include "fractional-scale-v1-client-protocol.h"
#include "platform/desktop/desktop_end.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/say.h"
#include "platform/host/input.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>

namespace platform::wayland {
namespace {

// How long the compositor may take to answer the first round trip: it
// answers within milliseconds; one that took the connection and never
// answers must not hold the saver (and swayidle -w waiting on it) for ever.
constexpr int firstAnswerMs = 4000;

void answerPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener windowManagerListener{answerPing};

template <typename Proxy>
Proxy* bind(wl_registry* registry, std::uint32_t global, const wl_interface& interface,
            std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<Proxy*>(
        wl_registry_bind(registry, global, &interface, std::min(offered, wanted)));
}

}  // namespace

Client::Client(std::unique_ptr<Connection> connection, Scaling scaling)
    : connection_(std::move(connection)),
      scaling_(scaling),
      links_{globals_, contents_, hold_, false},
      screens_(links_, outputs_),
      seats_(screens_, hold_) {}

std::unique_ptr<Client> Client::connect(const Settings& settings) {
    auto connection = Connection::open(settings.displayName, settings.handedSocket);
    if (!connection) return nullptr;
    std::unique_ptr<Client> client(new Client(std::move(connection), settings.scaling));
    Connection& link = *client->connection_;
    static const wl_registry_listener registryListener{globalAdded, globalRemoved};
    client->registry_ = wl_display_get_registry(link.display());
    wl_registry_add_listener(client->registry_, &registryListener, client.get());
    // The globals, then what each output and seat says of itself.
    const std::int64_t deadline = desktop::monotonicMilliseconds() + firstAnswerMs;
    if (!link.roundtripBy(deadline) || !link.roundtripBy(deadline)) {
        if (!link.closeSignalled())
            desktop::say("%s does not answer (waited %d s)", link.name().c_str(),
                         firstAnswerMs / 1000);
        return nullptr;
    }
    const Globals& g = client->globals_;
    const char* missing = !g.compositor      ? "wl_compositor"
                          : !g.shm           ? "wl_shm"
                          : !g.windowManager ? "xdg_wm_base"
                                             : nullptr;
    if (missing)
        desktop::endForLostDesktop("cannot show frames on " + link.name() + ": it offers no " +
                                   missing);
    client->links_.compositorScales = client->compositorScales();
    client->outputs_.fixDisplays();
    if (client->outputs_.displayCount() == 0)
        desktop::say("%s has no outputs", link.name().c_str());
    return client;
}

// The surfaces first, then the globals they were made from; nothing is
// sent any more (the compositor may be gone): the connection's end tells
// it.
Client::~Client() {
    closeWhere([](const Screen&) { return true; });
    if (globals_.decorations) zxdg_decoration_manager_v1_destroy(globals_.decorations);
    if (globals_.fractionalScales)
        wp_fractional_scale_manager_v1_destroy(globals_.fractionalScales);
    if (globals_.viewporter) wp_viewporter_destroy(globals_.viewporter);
    if (globals_.windowManager) xdg_wm_base_destroy(globals_.windowManager);
    if (globals_.shm) wl_shm_destroy(globals_.shm);
    if (globals_.subcompositor) wl_subcompositor_destroy(globals_.subcompositor);
    if (globals_.compositor) wl_compositor_destroy(globals_.compositor);
    if (registry_) wl_registry_destroy(registry_);
}

void Client::globalAdded(void* data, wl_registry* registry, std::uint32_t global,
                         const char* interface, std::uint32_t version) {
    auto& client = *static_cast<Client*>(data);
    Globals& g = client.globals_;
    const std::string kind = interface;
    if (kind == wl_compositor_interface.name) {
        g.compositor = bind<wl_compositor>(registry, global, wl_compositor_interface, version, 4);
    } else if (kind == wl_subcompositor_interface.name) {
        g.subcompositor =
            bind<wl_subcompositor>(registry, global, wl_subcompositor_interface, version, 1);
    } else if (kind == wl_shm_interface.name) {
        g.shm = bind<wl_shm>(registry, global, wl_shm_interface, version, 1);
    } else if (kind == xdg_wm_base_interface.name) {
        g.windowManager = bind<xdg_wm_base>(registry, global, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(g.windowManager, &windowManagerListener, nullptr);
    } else if (kind == wp_viewporter_interface.name) {
        g.viewporter = bind<wp_viewporter>(registry, global, wp_viewporter_interface, version, 1);
    } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
        g.fractionalScales = bind<wp_fractional_scale_manager_v1>(
            registry, global, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (kind == zxdg_decoration_manager_v1_interface.name) {
        g.decorations = bind<zxdg_decoration_manager_v1>(
            registry, global, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (kind == "zwp_linux_dmabuf_v1") {
        g.composesOnGraphicsCard = true;
    } else if (kind == wl_output_interface.name) {
        Output& output = client.outputs_.add(
            global, bind<wl_output>(registry, global, wl_output_interface, version, 3));
        // An output plugged in while the saver shows: it shows there too.
        client.screens_.openOnNewOutput(output);
    } else if (kind == wl_seat_interface.name) {
        client.seats_.add(global, bind<wl_seat>(registry, global, wl_seat_interface, version, 5));
    }
}

// Outputs and seats come and go; the compositor's own globals stay.
void Client::globalRemoved(void* data, wl_registry*, std::uint32_t global) {
    auto& client = *static_cast<Client*>(data);
    if (Output* output = client.outputs_.find(global)) {
        client.closeWhere([&](const Screen& screen) { return screen.output == output; });
        client.outputs_.remove(*output);
    }
    client.seats_.remove(global);
}

bool Client::compositorScales() const {
    if (!globals_.viewporter || !globals_.subcompositor) return false;
    return scaling_ == Scaling::byServer ||
           (scaling_ == Scaling::suited && globals_.composesOnGraphicsCard);
}

void Client::closeWhere(const std::function<bool(const Screen&)>& condition) {
    screens_.closeWhere(condition, [&](const Screen& screen) {
        seats_.forgetSurface(screen.surface);
        if (screen.compositor.frameSurface) seats_.forgetSurface(screen.compositor.frameSurface);
    });
}

void Client::openScreen(int display, const std::string& title) {
    screens_.open(display, title);
    connection_->flush();
}

void Client::closeScreen(int display) {
    closeWhere([&](const Screen& screen) { return screen.display == display; });
    connection_->flush();
}

void Client::closeAllScreens() {
    closeWhere([](const Screen&) { return true; });
    connection_->flush();
}

bool Client::present(int display, const DisplayFrame& frame) {
    if (display < 0 || !frame.pixels || frame.bitsPerPixel != 8) return false;
    const std::vector<pixels::Area>& bands = contents_.take(display, frame);
    const bool handed = screens_.present(display, bands);
    connection_->flush();
    return handed;
}

void Client::dispatch(int timeoutMs) {
    // The hold on the desktop lost: the wait ends when its moment does.
    const std::int64_t holdLeft = hold_.leftMs();
    if (holdLeft >= 0 && (timeoutMs < 0 || holdLeft < timeoutMs))
        timeoutMs = static_cast<int>(holdLeft);
    if (connection_->dispatch(timeoutMs)) input::closeRequest();
    if (hold_.leftMs() == 0) {
        // Ended as on input, once.
        hold_.release();
        input::closeRequest();
    }
}

}  // namespace platform::wayland

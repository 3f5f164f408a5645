#include "tests/support/wayland/other_window.h"

#include "xdg-shell-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int windowSide = 200;
constexpr std::uint32_t magenta = 0xff00ff;

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* window = static_cast<OtherWindow*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        window->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        window->windowManager =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

void onPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener baseListener = {onPing};

void onConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    static_cast<OtherWindow*>(data)->configured(serial);
}
const xdg_surface_listener surfaceListener = {onConfigure};

// A buffer of one colour in a memory file.
wl_buffer* flatBuffer(wl_shm* shm) {
    const int stride = windowSide * 4;
    const int size = stride * windowSide;
    const int fd = memfd_create("marevo-test-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(memory);
    for (int i = 0; i < windowSide * windowSide; ++i) pixels[i] = magenta;
    munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, windowSide, windowSide, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

OtherWindow::OtherWindow(const std::string& socketPath, const std::string& appId) {
    display_ = wl_display_connect(socketPath.c_str());
    if (!display_) return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    wl_display_roundtrip(display_);
    if (!compositor || !shm || !windowManager) return;
    xdg_wm_base_add_listener(windowManager, &baseListener, this);
    buffer_ = flatBuffer(shm);
    surface_ = wl_compositor_create_surface(compositor);
    shellSurface_ = xdg_wm_base_get_xdg_surface(windowManager, surface_);
    xdg_surface_add_listener(shellSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(shellSurface_);
    xdg_toplevel_set_app_id(toplevel_, appId.c_str());
    xdg_toplevel_set_title(toplevel_, appId.c_str());
    wl_surface_commit(surface_);
    // The first configure, answered with the buffer, maps it.
    for (int i = 0; i < 10 && !shown_; ++i)
        if (wl_display_roundtrip(display_) < 0) break;
    // The buffer's commit handled too.
    if (shown_ && wl_display_roundtrip(display_) < 0) shown_ = false;
}

void OtherWindow::configured(unsigned serial) {
    xdg_surface_ack_configure(shellSurface_, serial);
    if (!buffer_) return;
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, windowSide, windowSide);
    wl_surface_commit(surface_);
    shown_ = true;
}

void OtherWindow::serve() {
    if (display_) wl_display_roundtrip(display_);
}

OtherWindow::~OtherWindow() {
    if (!display_) return;
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (shellSurface_) xdg_surface_destroy(shellSurface_);
    if (surface_) wl_surface_destroy(surface_);
    if (buffer_) wl_buffer_destroy(buffer_);
    if (windowManager) xdg_wm_base_destroy(windowManager);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
}

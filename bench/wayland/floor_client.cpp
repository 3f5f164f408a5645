// The floor of what showing the saver costs on a Wayland compositor: a
// client that hands the compositor what marevo hands it, at the pace of its
// frame callbacks, and does nothing else. One full-screen window; the
// 640 x 480 frame fitted into it, aspect kept; each frame, per band of 8
// frame rows, one damaged part of half the frame's width (the left or the
// right half, by band and frame), so half of the frame changes, in one of
// two shared-memory buffers of the window's size, taken in turn, as marevo
// takes its two. The buffers' pixels are made once, before the first frame:
// what is left is the requests, the compositor's work and one wake-up a
// frame (the frame callback). With --writes it also stores every byte of
// the parts it damages before each commit, as any client that draws must.
// Runs until it is killed.
// Usage: WAYLAND_DISPLAY=wayland-N marevo-floor-wayland [--writes]
#include "xdg-shell-client-protocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

wl_compositor* compositor;
wl_shm* shm;
xdg_wm_base* shell;
wl_surface* surface;
int width, height;              // the window's, from the configure or the output
int outputWidth, outputHeight;  // the output's current mode
bool configured;
wl_buffer* buffers[2];
unsigned frame;

void global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    if (!std::strcmp(interface, wl_compositor_interface.name))
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (!std::strcmp(interface, wl_output_interface.name) && !outputWidth) {
        static const wl_output_listener listener{
            [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, const char*, const char*, std::int32_t) {},
            [](void*, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h,
               std::int32_t) {
                if (flags & WL_OUTPUT_MODE_CURRENT) outputWidth = w, outputHeight = h;
            },
            [](void*, wl_output*) {},
            [](void*, wl_output*, std::int32_t) {},
            nullptr,
            nullptr};  // version 2
        wl_output_add_listener(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)),
            &listener, nullptr);
    } else if (!std::strcmp(interface, xdg_wm_base_interface.name))
        shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void globalGone(void*, wl_registry*, std::uint32_t) {}
void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
void surfaceConfigure(void*, xdg_surface* xdgSurface, std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface, serial);
    configured = true;
}
void toplevelConfigure(void*, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
    if (w > 0 && h > 0) width = w, height = h;
}
void toplevelClose(void*, xdg_toplevel*) {}

bool writes;                  // --writes
std::uint32_t* bufferPixels[2];  // each buffer's pixels, rows `width` apart

wl_buffer* makeBuffer(std::uint32_t seed, std::uint32_t*& kept) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("marevo-floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED) return nullptr;
    for (std::size_t i = 0; i < bytes / 4; ++i) pixels[i] = static_cast<std::uint32_t>(i * seed);
    kept = pixels;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void present();
void frameDone(void*, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    present();
}
const wl_callback_listener frameListener{frameDone};

void present() {
    const int shown = std::min(width * 480 / 640, height);
    const int targetWidth = shown * 640 / 480;
    const int left = (width - targetWidth) / 2;
    const int top = (height - shown) / 2;
    wl_surface_attach(surface, buffers[frame % 2], 0, 0);
    for (int band = 0; band < 480 / 8; ++band) {
        const int y = top + band * 8 * shown / 480;
        const int x = left + ((band + frame) % 2) * (targetWidth / 2);
        const int rows = top + (band + 1) * 8 * shown / 480 - y;
        if (writes)
            for (int row = y; row < y + rows; ++row)
                std::memset(bufferPixels[frame % 2] + static_cast<long>(row) * width + x,
                            static_cast<int>(frame & 0xFF),
                            static_cast<std::size_t>(targetWidth / 2) * 4);
        wl_surface_damage_buffer(surface, x, y, targetWidth / 2, rows);
    }
    wl_callback_add_listener(wl_surface_frame(surface), &frameListener, nullptr);
    wl_surface_commit(surface);
    ++frame;
}

}  // namespace

int main(int argc, char** argv) {
    writes = argc > 1 && std::strcmp(argv[1], "--writes") == 0;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    static const wl_registry_listener registryListener{global, globalGone};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);  // the output's mode
    if (!compositor || !shm || !shell) return 1;
    static const xdg_wm_base_listener shellListener{ping};
    xdg_wm_base_add_listener(shell, &shellListener, nullptr);
    surface = wl_compositor_create_surface(compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(shell, surface);
    static const xdg_surface_listener xdgSurfaceListener{surfaceConfigure};
    xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    static const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr,
                                                        nullptr};  // version 1
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    if (width <= 0) width = outputWidth, height = outputHeight;  // the window's size is ours
    if (width <= 0) return 1;
    buffers[0] = makeBuffer(2654435761u, bufferPixels[0]);
    buffers[1] = makeBuffer(40503u, bufferPixels[1]);
    if (!buffers[0] || !buffers[1]) return 1;
    present();
    while (wl_display_dispatch(display) >= 0) {
    }
    return 1;
}

#include "platform/wayland/screen_shell.h"

#include "fractional-scale-v1-client-protocol.h"
#include "platform/host/input.h"
#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/display_contents.h"
#include "platform/wayland/globals.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/screen_drawing.h"
#include "platform/wayland/surface_pixels.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>

namespace platform::wayland {
namespace {

void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array* states) {
    Shell& shell = static_cast<Screen*>(data)->shell;
    shell.askedWidth = width;
    shell.askedHeight = height;
    shell.askedFullScreen = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) shell.askedFullScreen = true;
}

void toplevelClose(void*, xdg_toplevel*) { input::closeRequest(); }

// Bounds and capabilities come only from versions 4 and 5; 1 is bound.
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr, nullptr};

// The buffers' size where the saver scales, and how the compositor is told.
void choosePixels(Screen& screen) {
    const Output& output = *screen.output;
    Size& size = screen.size;
    const SurfacePixels pixels =
        surfacePixels({.width = size.width,
                       .height = size.height,
                       .outputScale = output.scale,
                       .preferredScale120 = size.preferredScale120,
                       .modeWidth = output.turned ? output.modeHeight : output.modeWidth,
                       .modeHeight = output.turned ? output.modeWidth : output.modeHeight,
                       .fullScreen = screen.shell.fullScreen,
                       .viewporter = screen.viewport != nullptr});
    size.pixelWidth = pixels.width;
    size.pixelHeight = pixels.height;
    size.bufferScale = pixels.bufferScale;
    if (screen.viewport)
        wp_viewport_set_destination(screen.viewport, pixels.viewport ? size.width : -1,
                                    pixels.viewport ? size.height : -1);
}

// Takes on the size the compositor asked for (or the output's), and the
// scale it shows the surface at.
void takeSize(Screen& screen) {
    Size& size = screen.size;
    int width = screen.shell.askedWidth;
    int height = screen.shell.askedHeight;
    // A size left to us: the output's, in the compositor's units.
    if (width <= 0 || height <= 0) {
        const int scale = std::max(screen.output->scale, 1);
        width = screen.output->modeWidth > 0 ? screen.output->modeWidth / scale : 640;
        height = screen.output->modeHeight > 0 ? screen.output->modeHeight / scale : 480;
    }
    const int oldPixelWidth = size.pixelWidth;
    const int oldPixelHeight = size.pixelHeight;
    const bool resized = width != size.width || height != size.height || !screen.shell.configured;
    size.width = width;
    size.height = height;
    screen.shell.configured = true;
    if (screen.scaledByCompositor()) {
        if (!resized) {
            wl_surface_commit(screen.surface);
            return;
        }
        std::unique_ptr<ShmBuffer>& black = screen.compositor.black;
        if (!black) {
            black = ShmBuffer::create(screen.links->globals.shm, 1, 1);
            if (black) {
                black->pixels()[0] = 0;
                black->attach(screen.surface);
                wl_surface_damage_buffer(screen.surface, 0, 0, 1, 1);
            }
        }
        wp_viewport_set_destination(screen.viewport, width, height);
    } else {
        choosePixels(screen);
        if (!resized && size.pixelWidth == oldPixelWidth && size.pixelHeight == oldPixelHeight) {
            wl_surface_commit(screen.surface);
            return;
        }
    }
    placeFrame(screen, screen.links->contents.of(screen.display));
}

void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* screen = static_cast<Screen*>(data);
    if (static_cast<int>(scale) == screen->size.preferredScale120) return;
    screen->size.preferredScale120 = static_cast<int>(scale);
    if (screen->shell.configured) takeSize(*screen);
}

const wp_fractional_scale_v1_listener fractionalScaleListener{preferredScale};

// Whether the surface counts as out of full screen for the desktop's hold.
bool outOfFullScreen(const Shell& shell) { return shell.everFullScreen && !shell.fullScreen; }

void surfaceConfigure(void* data, xdg_surface* shellSurface, std::uint32_t serial) {
    auto* screen = static_cast<Screen*>(data);
    Shell& shell = screen->shell;
    xdg_surface_ack_configure(shellSurface, serial);
    const bool wasOut = outOfFullScreen(shell);
    shell.fullScreen = shell.askedFullScreen;
    shell.everFullScreen = shell.everFullScreen || shell.fullScreen;
    // Taken out of full screen (another client focused beside it): asked
    // back at once; sway then gives it the focus again too.
    const bool out = outOfFullScreen(shell);
    if (out) xdg_toplevel_set_fullscreen(shell.toplevel, screen->output->output);
    if (out && !wasOut) screen->links->hold.surfaceLeftFullScreen();
    if (!out && wasOut) screen->links->hold.surfaceBackInFullScreen();
    takeSize(*screen);
}

const xdg_surface_listener shellSurfaceListener{surfaceConfigure};

}  // namespace

std::unique_ptr<Screen> makeScreen(ScreenLinks& links, Output& output, int display,
                                   const std::string& title) {
    const Globals& g = links.globals;
    auto screen = std::make_unique<Screen>();
    screen->links = &links;
    screen->output = &output;
    screen->display = display;
    screen->surface = wl_compositor_create_surface(g.compositor);
    if (g.viewporter) screen->viewport = wp_viewporter_get_viewport(g.viewporter, screen->surface);
    if (!links.compositorScales && g.fractionalScales && screen->viewport) {
        screen->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            g.fractionalScales, screen->surface);
        wp_fractional_scale_v1_add_listener(screen->fractionalScale, &fractionalScaleListener,
                                            screen.get());
    }
    // Nothing of ours takes input but as a whole: the bars and the frame
    // both count as the saver's window.
    if (links.compositorScales) {
        CompositorScaling& scaling = screen->compositor;
        scaling.frameSurface = wl_compositor_create_surface(g.compositor);
        scaling.subsurface =
            wl_subcompositor_get_subsurface(g.subcompositor, scaling.frameSurface, screen->surface);
        // Frames go on the compositor's rhythm, not the background's.
        wl_subsurface_set_desync(scaling.subsurface);
        scaling.frameViewport = wp_viewporter_get_viewport(g.viewporter, scaling.frameSurface);
    }
    Shell& shell = screen->shell;
    shell.surface = xdg_wm_base_get_xdg_surface(g.windowManager, screen->surface);
    xdg_surface_add_listener(shell.surface, &shellSurfaceListener, screen.get());
    shell.toplevel = xdg_surface_get_toplevel(shell.surface);
    xdg_toplevel_add_listener(shell.toplevel, &toplevelListener, screen.get());
    xdg_toplevel_set_title(shell.toplevel, title.c_str());
    xdg_toplevel_set_app_id(shell.toplevel, "marevo");
    // No title bar, nor any other decoration: the saver draws none either.
    if (g.decorations) {
        shell.decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, shell.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(shell.decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    xdg_toplevel_set_fullscreen(shell.toplevel, output.output);
    // The first commit, without a buffer, asks for the first configure.
    wl_surface_commit(screen->surface);
    return screen;
}

void destroyScreen(Screen& screen) {
    if (outOfFullScreen(screen.shell)) screen.links->hold.surfaceBackInFullScreen();
    releaseDrawing(screen);
    CompositorScaling& scaling = screen.compositor;
    if (scaling.frameViewport) wp_viewport_destroy(scaling.frameViewport);
    if (scaling.subsurface) wl_subsurface_destroy(scaling.subsurface);
    if (scaling.frameSurface) wl_surface_destroy(scaling.frameSurface);
    if (screen.fractionalScale) wp_fractional_scale_v1_destroy(screen.fractionalScale);
    if (screen.viewport) wp_viewport_destroy(screen.viewport);
    if (screen.shell.decoration) zxdg_toplevel_decoration_v1_destroy(screen.shell.decoration);
    xdg_toplevel_destroy(screen.shell.toplevel);
    xdg_surface_destroy(screen.shell.surface);
    wl_surface_destroy(screen.surface);
    scaling.black.reset();
}

}  // namespace platform::wayland

#include "platform/wayland/output_screens.h"

#include "fractional-scale-v1-client-protocol.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/host/input.h"
#include "platform/pixels/changed_parts.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/kept_frame.h"
#include "platform/pixels/palette_rows.h"
#include "platform/pixels/pixel_layout.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/seat_input.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/surface_pixels.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::wayland {
namespace {

using pixels::Area;
using pixels::Colours;

// More damage rectangles than this are handed over as their bounds.
constexpr std::size_t kMostDamageAreas = 128;

// A surface whose frame callback has not come this long after it was asked
// for is taken as not shown (a few refresh periods even at 30 Hz).
constexpr std::int64_t kStalledFrameMs = 100;

struct Output {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    int x = 0;  // in the compositor's space
    int y = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    int refreshMilliHertz = 0;
    int scale = 1;
    bool turned = false;  // by 90 or 270 degrees: the mode's width is its height
};

// What a display's frame holds, as the layer last presented it, and how
// often it became stale: each time, every buffer that shows it is drawn anew.
struct DisplayContent {
    pixels::KeptFrame kept;
    std::uint64_t generation = 1;

    int width() const { return kept.width(); }
    int height() const { return kept.height(); }
};

struct Slot {
    std::unique_ptr<ShmBuffer> buffer;
    std::vector<std::uint8_t> kept;  // the indices it shows (compositor scaling)
    Area stale;                      // frame area it does not show yet
    std::uint64_t generation = 0;    // of the content it was drawn whole from
};

struct Screen {
    Output* output = nullptr;
    int display = 0;  // whose frame it shows
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;  // asked for none
    // As the compositor's configure says; a surface that was full screen
    // and is no longer asks again.
    bool askedFullScreen = false;
    bool fullScreen = false;
    bool everFullScreen = false;
    // The surface's: where the compositor scales, the black background's
    // (one pixel to the whole surface); where the saver does, its buffer's
    // at a fractional scale (the output's own pixels onto the surface).
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    int preferredScale120 = 0;  // the compositor's, in 120ths; 0: none said
    // The compositor's scaling: the frame over the background.
    wl_surface* frameSurface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* frameViewport = nullptr;
    std::unique_ptr<ShmBuffer> black;
    // The size the compositor asked for, and the one taken on.
    int askedWidth = 0;
    int askedHeight = 0;
    int width = 0;
    int height = 0;
    // Scaled here: the buffers' size, the output's own pixels, and their
    // scale (the surface's buffer scale, whole outputs' scales only).
    int pixelWidth = 0;
    int pixelHeight = 0;
    int bufferScale = 1;
    int shownBufferScale = 1;  // as last committed
    bool configured = false;
    Area target;  // where the frame lies on the surface
    int placedFrameWidth = 0;
    int placedFrameHeight = 0;
    wl_callback* frameCallback = nullptr;
    std::int64_t askedForFrameMs = 0;  // when the pending callback was asked for
    std::array<Slot, 2> slots;
    std::vector<Area> damage;  // frame areas not yet handed over
    std::uint64_t coloursGeneration = 0;
    Colours colours{};
    pixels::FrameScaler scaler;  // scaling here

    bool scaledByCompositor() const { return frameSurface != nullptr; }
    wl_surface* drawnSurface() const { return frameSurface ? frameSurface : surface; }
};

std::vector<std::unique_ptr<Output>> outputs;
std::vector<std::uint32_t> displayOutputs;  // per display: its output's global
bool displaysFixed = false;
std::vector<DisplayContent> contents;
std::vector<std::unique_ptr<Screen>> screens;
pixels::ChangedColumns changedColumns;  // reused band after band
std::string currentTitle = "Marevo";
Scaling chosenScaling = Scaling::suited;

bool compositorScales() {
    const Globals& g = globals();
    if (!g.viewporter || !g.subcompositor) return false;
    return chosenScaling == Scaling::byServer ||
           (chosenScaling == Scaling::suited && g.composesOnGraphicsCard);
}

Output* outputOf(std::uint32_t global) {
    for (auto& output : outputs)
        if (output->global == global) return output.get();
    return nullptr;
}

DisplayContent& contentOf(int display) {
    if (static_cast<int>(contents.size()) <= display)
        contents.resize(static_cast<std::size_t>(display) + 1);
    return contents[static_cast<std::size_t>(display)];
}

// --- output events

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t transform) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
    output->turned = transform % 2 == 1;  // 90, 270 and their flipped forms
}

void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t refresh) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
    output->refreshMilliHertz = refresh;
}

void outputDone(void*, wl_output*) {}

void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}

// Name and description come only from version 4 on; version 3 is bound.
const wl_output_listener outputListener{outputGeometry, outputMode, outputDone,
                                        outputScale,    nullptr,    nullptr};

// --- drawing

void takeColours(Screen& screen, const DisplayContent& content) {
    const pixels::PixelLayout xrgb{};  // 32-bit, red in the third byte: XRGB8888
    screen.colours = pixels::packPalette(xrgb, content.kept.palette());
    screen.coloursGeneration = content.generation;
}

// Where the frame lies on the surface, told to the compositor.
void placeFrame(Screen& screen, const DisplayContent& content) {
    const int frameWidth = content.width() > 0 ? content.width() : 640;
    const int frameHeight = content.height() > 0 ? content.height() : 480;
    screen.target =
        screen.scaledByCompositor()
            ? pixels::fitFrame(frameWidth, frameHeight, screen.width, screen.height)
            : pixels::fitFrame(frameWidth, frameHeight, screen.pixelWidth, screen.pixelHeight);
    screen.placedFrameWidth = frameWidth;
    screen.placedFrameHeight = frameHeight;
    for (Slot& slot : screen.slots) slot.generation = 0;
    screen.damage = {{0, 0, frameWidth, frameHeight}};
    if (!screen.scaledByCompositor()) {
        screen.scaler.configure(frameWidth, frameHeight, screen.target);
        return;
    }
    wp_viewport_set_destination(screen.frameViewport, std::max(screen.target.width, 1),
                                std::max(screen.target.height, 1));
    wl_subsurface_set_position(screen.subsurface, screen.target.x, screen.target.y);
    wl_surface_commit(screen.surface);  // the position is the parent's state
}

bool slotFits(const Slot& slot, int width, int height) {
    return slot.buffer && slot.buffer->width() == width && slot.buffer->height() == height;
}

void fillBlack(ShmBuffer& buffer) {
    std::memset(
        buffer.pixels(), 0,
        static_cast<std::size_t>(buffer.pitchBytes()) * static_cast<std::size_t>(buffer.height()));
}

// Brings the slot's buffer up to the display's content.
void drawSlot(Screen& screen, Slot& slot, DisplayContent& content) {
    ShmBuffer& buffer = *slot.buffer;
    const bool whole = slot.generation != content.generation;
    const long pitch = content.width();
    const std::uint8_t* indices = content.kept.indices();
    if (whole) {
        fillBlack(buffer);
        slot.kept.assign(
            static_cast<std::size_t>(content.width()) * static_cast<std::size_t>(content.height()),
            0);
    }
    const Area area = whole ? content.kept.shown() : slot.stale;
    if (screen.scaledByCompositor()) {
        // Row by row, converting only the groups that differ from what
        // the buffer shows.
        std::uint32_t* pixels = buffer.pixels();
        const long out = buffer.width();
        for (int y = area.y; y < area.y + area.height; ++y) {
            const std::uint8_t* row = indices + y * pitch;
            if (whole) {
                pixels::convertRow(row, area.x, area.x + area.width, screen.colours,
                                   pixels + y * out);
                std::memcpy(slot.kept.data() + y * pitch + area.x, row + area.x,
                            static_cast<std::size_t>(area.width));
            } else {
                pixels::convertChangedRow(row, slot.kept.data() + y * pitch, area.x,
                                          area.x + area.width, screen.colours, pixels + y * out);
            }
        }
    } else if (whole) {
        if (!area.empty())
            screen.scaler.draw(indices, pitch, area, screen.colours, buffer.pixels(),
                               buffer.pitchBytes());
        for (int y = area.y; y < area.y + area.height; ++y)
            std::memcpy(slot.kept.data() + y * pitch + area.x, indices + y * pitch + area.x,
                        static_cast<std::size_t>(area.width));
    } else {
        // Scaled only where the indices differ from what the buffer shows.
        for (const Area& part :
             pixels::keepChangedParts(indices, slot.kept.data(), pitch, area, changedColumns))
            screen.scaler.draw(indices, pitch, part, screen.colours, buffer.pixels(),
                               buffer.pitchBytes());
    }
    slot.generation = content.generation;
    slot.stale = {};
}

void frameShown(void* data, wl_callback* callback, std::uint32_t) {
    auto* screen = static_cast<Screen*>(data);
    wl_callback_destroy(callback);
    screen->frameCallback = nullptr;
}

const wl_callback_listener frameListener{frameShown};

void askForFrameCallback(Screen& screen, wl_surface* surface) {
    screen.frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(screen.frameCallback, &frameListener, &screen);
    screen.askedForFrameMs = desktop::monotonicMilliseconds();
}

Slot* freeSlot(Screen& screen) {
    for (Slot& slot : screen.slots)
        if (!slot.buffer || !slot.buffer->busy()) return &slot;
    return nullptr;
}

// Whether the surface can take a frame now: the compositor has shown the
// last one and a buffer is free.
bool ready(const Screen& screen) {
    return screen.configured && !screen.frameCallback &&
           std::any_of(screen.slots.begin(), screen.slots.end(),
                       [](const Slot& slot) { return !slot.buffer || !slot.buffer->busy(); });
}

// Hands the display's content to the compositor if the surface can take it
// now; returns whether it did.
bool handOver(Screen& screen, DisplayContent& content) {
    if (!screen.configured || screen.frameCallback || content.width() <= 0) return false;
    if (screen.damage.empty()) {
        // Nothing new: still paced by the compositor, not by a loop that spins.
        askForFrameCallback(screen, screen.drawnSurface());
        wl_surface_commit(screen.drawnSurface());
        return false;
    }
    Slot* slot = freeSlot(screen);
    if (!slot) return false;
    if (content.width() != screen.placedFrameWidth || content.height() != screen.placedFrameHeight)
        placeFrame(screen, content);
    const int bufferWidth = screen.scaledByCompositor() ? content.width() : screen.pixelWidth;
    const int bufferHeight = screen.scaledByCompositor() ? content.height() : screen.pixelHeight;
    if (!slotFits(*slot, bufferWidth, bufferHeight)) {
        slot->buffer = ShmBuffer::create(globals().shm, bufferWidth, bufferHeight);
        slot->generation = 0;
        if (!slot->buffer) return false;
    }
    if (screen.coloursGeneration != content.generation) takeColours(screen, content);
    // Both buffers miss what changed; the one drawn now catches up.
    const Area bounds = pixels::boundsOf(screen.damage);
    for (Slot& each : screen.slots) each.stale = pixels::unite(each.stale, bounds);
    const bool whole = slot->generation != content.generation;
    drawSlot(screen, *slot, content);

    wl_surface* surface = screen.drawnSurface();
    // With the buffer of that scale's size, never before.
    if (!screen.scaledByCompositor() && screen.shownBufferScale != screen.bufferScale) {
        wl_surface_set_buffer_scale(surface, screen.bufferScale);
        screen.shownBufferScale = screen.bufferScale;
    }
    slot->buffer->attach(surface);
    auto damage = [&](Area area) {
        if (!screen.scaledByCompositor()) area = screen.scaler.windowAreaOf(area);
        if (!area.empty())
            wl_surface_damage_buffer(surface, area.x, area.y, area.width, area.height);
    };
    if (whole)  // black bars included
        wl_surface_damage_buffer(surface, 0, 0, slot->buffer->width(), slot->buffer->height());
    else if (screen.damage.size() <= kMostDamageAreas)
        for (const Area& area : screen.damage) damage(area);
    else
        damage(bounds);
    screen.damage.clear();
    askForFrameCallback(screen, surface);
    wl_surface_commit(surface);
    return true;
}

// --- the shell's events

void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                       wl_array* states) {
    auto* screen = static_cast<Screen*>(data);
    screen->askedWidth = width;
    screen->askedHeight = height;
    screen->askedFullScreen = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) screen->askedFullScreen = true;
}

// The desktop's hold on every surface of ours being full screen.
void countNotFullScreen() {
    int count = 0;
    for (const auto& screen : screens)
        if (screen->everFullScreen && !screen->fullScreen) ++count;
    surfacesNotFullScreen(count);
}

void toplevelClose(void*, xdg_toplevel*) { input::closeRequest(); }

// Bounds and capabilities come only from versions 4 and 5; 1 is bound.
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr, nullptr};

// The buffers' size where the saver scales, and how the compositor is told.
void choosePixels(Screen& screen) {
    const Output& output = *screen.output;
    const SurfacePixels pixels =
        surfacePixels({.width = screen.width,
                       .height = screen.height,
                       .outputScale = output.scale,
                       .preferredScale120 = screen.preferredScale120,
                       .modeWidth = output.turned ? output.modeHeight : output.modeWidth,
                       .modeHeight = output.turned ? output.modeWidth : output.modeHeight,
                       .fullScreen = screen.fullScreen,
                       .viewporter = screen.viewport != nullptr});
    screen.pixelWidth = pixels.width;
    screen.pixelHeight = pixels.height;
    screen.bufferScale = pixels.bufferScale;
    if (screen.viewport)
        wp_viewport_set_destination(screen.viewport, pixels.viewport ? screen.width : -1,
                                    pixels.viewport ? screen.height : -1);
}

// Takes on the size the compositor asked for (or the output's), and the
// scale it shows the surface at.
void takeSize(Screen& screen) {
    int width = screen.askedWidth;
    int height = screen.askedHeight;
    // A size left to us: the output's, in the compositor's units.
    if (width <= 0 || height <= 0) {
        const int scale = std::max(screen.output->scale, 1);
        width = screen.output->modeWidth > 0 ? screen.output->modeWidth / scale : 640;
        height = screen.output->modeHeight > 0 ? screen.output->modeHeight / scale : 480;
    }
    const int oldPixelWidth = screen.pixelWidth;
    const int oldPixelHeight = screen.pixelHeight;
    const bool resized = width != screen.width || height != screen.height || !screen.configured;
    screen.width = width;
    screen.height = height;
    screen.configured = true;
    if (screen.scaledByCompositor()) {
        if (!resized) {
            wl_surface_commit(screen.surface);
            return;
        }
        if (!screen.black) {
            screen.black = ShmBuffer::create(globals().shm, 1, 1);
            if (screen.black) {
                screen.black->pixels()[0] = 0;
                screen.black->attach(screen.surface);
                wl_surface_damage_buffer(screen.surface, 0, 0, 1, 1);
            }
        }
        wp_viewport_set_destination(screen.viewport, width, height);
    } else {
        choosePixels(screen);
        if (!resized && screen.pixelWidth == oldPixelWidth &&
            screen.pixelHeight == oldPixelHeight) {
            wl_surface_commit(screen.surface);
            return;
        }
    }
    placeFrame(screen, contentOf(screen.display));
}

void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* screen = static_cast<Screen*>(data);
    if (static_cast<int>(scale) == screen->preferredScale120) return;
    screen->preferredScale120 = static_cast<int>(scale);
    if (screen->configured) takeSize(*screen);
}

const wp_fractional_scale_v1_listener fractionalScaleListener{preferredScale};

void surfaceConfigure(void* data, xdg_surface* shellSurface, std::uint32_t serial) {
    auto* screen = static_cast<Screen*>(data);
    xdg_surface_ack_configure(shellSurface, serial);
    screen->fullScreen = screen->askedFullScreen;
    screen->everFullScreen = screen->everFullScreen || screen->fullScreen;
    // Taken out of full screen (another client focused beside it): asked
    // back at once; sway then gives it the focus again too.
    if (screen->everFullScreen && !screen->fullScreen)
        xdg_toplevel_set_fullscreen(screen->toplevel, screen->output->output);
    countNotFullScreen();
    takeSize(*screen);
}

const xdg_surface_listener shellSurfaceListener{surfaceConfigure};

std::unique_ptr<Screen> makeScreen(Output& output, int display, const std::string& title) {
    const Globals& g = globals();
    auto screen = std::make_unique<Screen>();
    screen->output = &output;
    screen->display = display;
    screen->surface = wl_compositor_create_surface(g.compositor);
    // Nothing of ours takes input but as a whole: the bars and the frame
    // both count as the saver's window.
    if (g.viewporter) screen->viewport = wp_viewporter_get_viewport(g.viewporter, screen->surface);
    if (!compositorScales() && g.fractionalScales && screen->viewport) {
        screen->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            g.fractionalScales, screen->surface);
        wp_fractional_scale_v1_add_listener(screen->fractionalScale, &fractionalScaleListener,
                                            screen.get());
    }
    if (compositorScales()) {
        screen->frameSurface = wl_compositor_create_surface(g.compositor);
        screen->subsurface =
            wl_subcompositor_get_subsurface(g.subcompositor, screen->frameSurface, screen->surface);
        // Frames go on the compositor's rhythm, not the background's.
        wl_subsurface_set_desync(screen->subsurface);
        screen->frameViewport = wp_viewporter_get_viewport(g.viewporter, screen->frameSurface);
    }
    screen->shellSurface = xdg_wm_base_get_xdg_surface(g.windowManager, screen->surface);
    xdg_surface_add_listener(screen->shellSurface, &shellSurfaceListener, screen.get());
    screen->toplevel = xdg_surface_get_toplevel(screen->shellSurface);
    xdg_toplevel_add_listener(screen->toplevel, &toplevelListener, screen.get());
    xdg_toplevel_set_title(screen->toplevel, title.c_str());
    xdg_toplevel_set_app_id(screen->toplevel, "marevo");
    // No title bar, nor any other decoration: the saver draws none either.
    if (g.decorations) {
        screen->decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(g.decorations, screen->toplevel);
        zxdg_toplevel_decoration_v1_set_mode(screen->decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    xdg_toplevel_set_fullscreen(screen->toplevel, output.output);
    // The first commit, without a buffer, asks for the first configure.
    wl_surface_commit(screen->surface);
    return screen;
}

void destroy(Screen& screen) {
    forgetSurface(screen.surface);
    if (screen.frameSurface) forgetSurface(screen.frameSurface);
    if (screen.frameCallback) wl_callback_destroy(screen.frameCallback);
    for (Slot& slot : screen.slots) slot.buffer.reset();
    if (screen.frameViewport) wp_viewport_destroy(screen.frameViewport);
    if (screen.subsurface) wl_subsurface_destroy(screen.subsurface);
    if (screen.frameSurface) wl_surface_destroy(screen.frameSurface);
    if (screen.fractionalScale) wp_fractional_scale_v1_destroy(screen.fractionalScale);
    if (screen.viewport) wp_viewport_destroy(screen.viewport);
    if (screen.decoration) zxdg_toplevel_decoration_v1_destroy(screen.decoration);
    xdg_toplevel_destroy(screen.toplevel);
    xdg_surface_destroy(screen.shellSurface);
    wl_surface_destroy(screen.surface);
    screen.black.reset();
}

void closeWhere(auto&& condition) {
    for (auto it = screens.begin(); it != screens.end();) {
        if (condition(**it)) {
            destroy(**it);
            it = screens.erase(it);
        } else {
            ++it;
        }
    }
    if (screens.empty())
        releaseHold();
    else
        countNotFullScreen();
}

}  // namespace

void chooseScaling(Scaling scaling) { chosenScaling = scaling; }

void addOutput(std::uint32_t global, wl_output* output) {
    auto added = std::make_unique<Output>();
    added->global = global;
    added->output = output;
    wl_output_add_listener(output, &outputListener, added.get());
    outputs.push_back(std::move(added));
    // An output plugged in while the saver shows: it shows there too.
    if (!screens.empty()) screens.push_back(makeScreen(*outputs.back(), 0, currentTitle));
}

void removeOutput(std::uint32_t global) {
    Output* output = outputOf(global);
    if (!output) return;
    closeWhere([&](const Screen& screen) { return screen.output == output; });
    if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output->output);
    else
        wl_output_destroy(output->output);
    outputs.erase(std::find_if(outputs.begin(), outputs.end(),
                               [&](const auto& known) { return known.get() == output; }));
}

void fixDisplays() {
    if (displaysFixed) return;
    displaysFixed = true;
    for (const auto& output : outputs) displayOutputs.push_back(output->global);
}

int displayCount() { return static_cast<int>(displayOutputs.size()); }

DisplayMode modeOfDisplay(int display) {
    DisplayMode mode{640, 480, 32, 60};
    if (display < 0 || display >= displayCount()) return mode;
    const Output* output = outputOf(displayOutputs[static_cast<std::size_t>(display)]);
    if (!output) return mode;
    const int scale = std::max(output->scale, 1);
    if (output->modeWidth > 0 && output->modeHeight > 0) {
        mode.width = static_cast<DWORD>(output->modeWidth / scale);
        mode.height = static_cast<DWORD>(output->modeHeight / scale);
    }
    if (output->refreshMilliHertz > 0)
        mode.refreshRate = static_cast<DWORD>((output->refreshMilliHertz + 500) / 1000);
    return mode;
}

void openScreen(int display, const std::string& title) {
    if (display < 0 || display >= displayCount()) return;
    currentTitle = title;
    for (const auto& screen : screens)
        if (screen->display == display) return;
    Output* output = outputOf(displayOutputs[static_cast<std::size_t>(display)]);
    if (!output) return;  // gone already
    screens.push_back(makeScreen(*output, display, title));
    // Outputs that came after the displays were fixed show display 0.
    if (display == 0)
        for (auto& other : outputs)
            if (std::find(displayOutputs.begin(), displayOutputs.end(), other->global) ==
                displayOutputs.end())
                screens.push_back(makeScreen(*other, 0, title));
    flush();
}

void closeScreen(int display) {
    closeWhere([&](const Screen& screen) { return screen.display == display; });
    flush();
}

void closeAllScreens() {
    closeWhere([](const Screen&) { return true; });
    flush();
}

bool presentFrame(int display, const DisplayFrame& frame) {
    if (display < 0 || !frame.pixels || frame.bitsPerPixel != 8) return false;
    DisplayContent& content = contentOf(display);
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    const Area changed =
        content.kept.take(width, height, frame.palette, frame.changed.left, frame.changed.top,
                          frame.changed.right, frame.changed.bottom);
    if (content.kept.stale()) {
        ++content.generation;
        content.kept.markDrawn();
    }
    // What differs from the frame before is the damage; a frame of another
    // pitch than ours is taken row by row, all of its changed area.
    std::vector<Area> bands;
    if (frame.pitch == width) {
        bands = pixels::keepChangedParts(frame.pixels, content.kept.indices(), width, changed,
                                         changedColumns);
    } else {
        content.kept.copy(changed, frame.pixels, frame.pitch);
        if (!changed.empty()) bands.push_back(changed);
    }
    bool handed = false;
    for (auto& screen : screens) {
        if (screen->display != display) continue;
        if (screen->coloursGeneration != content.generation)
            screen->damage = {{0, 0, width, height}};
        else
            screen->damage.insert(screen->damage.end(), bands.begin(), bands.end());
        // A surface that takes no frames for a while must not gather damage without end.
        if (screen->damage.size() > 2 * kMostDamageAreas)
            screen->damage = {pixels::boundsOf(screen->damage)};
        handed = handOver(*screen, content) || handed;
    }
    flush();
    return handed;
}

void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) {
    if (display >= 0 && display < static_cast<int>(contents.size()))
        contents[static_cast<std::size_t>(display)].kept.read(area.left, area.top, area.right,
                                                              area.bottom, pixels, pitch);
}

bool readyForFrame(int display) {
    const Screen* own = nullptr;
    for (const auto& screen : screens)
        if (screen->display == display) {
            own = screen.get();
            break;
        }
    if (own && ready(*own)) return true;
    // The display's surface not shown (or its output gone) while others
    // are: their callbacks pace the frames instead.
    if (own && own->configured && own->frameCallback &&
        desktop::monotonicMilliseconds() - own->askedForFrameMs < kStalledFrameMs)
        return false;
    return std::any_of(screens.begin(), screens.end(),
                       [&](const auto& screen) { return screen.get() != own && ready(*screen); });
}

std::optional<Point> placeOf(wl_surface* surface, double x, double y) {
    if (!surface) return std::nullopt;
    const Output* origin = displayCount() > 0 ? outputOf(displayOutputs[0]) : nullptr;
    for (const auto& screen : screens) {
        int left = screen->output->x - (origin ? origin->x : 0);
        int top = screen->output->y - (origin ? origin->y : 0);
        if (surface == screen->frameSurface) {
            left += screen->target.x;
            top += screen->target.y;
        } else if (surface != screen->surface) {
            continue;
        }
        return Point{left + static_cast<int>(x), top + static_cast<int>(y)};
    }
    return std::nullopt;
}

}  // namespace platform::wayland

#include "platform/wayland/screen_drawing.h"

#include "platform/desktop/monotonic_clock.h"
#include "platform/pixels/changed_parts.h"
#include "platform/pixels/pixel_layout.h"
#include "platform/wayland/globals.h"
#include "platform/wayland/missed_parts.h"
#include "viewporter-client-protocol.h"

#include <algorithm>
#include <cstring>

namespace platform::wayland {
namespace {

using pixels::Area;

// More damage rectangles than this are handed over as their bounds.
constexpr std::size_t mostDamageAreas = 128;

// A surface whose frame callback has not come this long after it was asked
// for is taken as not shown (a few refresh periods even at 30 Hz).
constexpr std::int64_t stalledFrameMs = 100;

void takeColours(Drawing& drawing, const DisplayContent& content) {
    const pixels::PixelLayout xrgb{};  // 32-bit, red in the third byte: XRGB8888
    drawing.colours = pixels::packPalette(xrgb, content.kept.palette());
    drawing.coloursGeneration = content.generation;
}

bool slotFits(const Slot& slot, int width, int height) {
    return slot.buffer && slot.buffer->width() == width && slot.buffer->height() == height;
}

void fillBlack(ShmBuffer& buffer) {
    std::memset(
        buffer.pixels(), 0,
        static_cast<std::size_t>(buffer.pitchBytes()) * static_cast<std::size_t>(buffer.height()));
}

// Brings the slot's buffer up to the display's content: drawn whole, or
// where the frames since it was last drawn changed it.
void drawSlot(Screen& screen, Slot& slot, DisplayContent& content) {
    Drawing& drawing = screen.drawing;
    ShmBuffer& buffer = *slot.buffer;
    const bool whole = slot.generation != content.generation;
    const long pitch = content.width();
    const std::uint8_t* indices = content.kept.indices();
    if (whole) fillBlack(buffer);
    // The parts to draw in the slot's own list, whose storage stays for the
    // damage of the frames to come.
    if (whole)
        slot.missed = {content.kept.shown()};
    else
        slot.missed = mergeMissedParts(std::move(slot.missed), content.width(), content.height(),
                                       pixels::changedSpanGap);
    for (const Area& part : slot.missed) {
        if (part.empty()) continue;
        if (screen.scaledByCompositor()) {
            std::uint32_t* pixels = buffer.pixels();
            const long out = buffer.width();
            for (int y = part.y; y < part.y + part.height; ++y)
                pixels::convertRow(indices + y * pitch, part.x, part.x + part.width,
                                   drawing.colours, pixels + y * out);
        } else {
            drawing.scaler.draw(indices, pitch, part, drawing.colours, buffer.pixels(),
                                buffer.pitchBytes());
        }
    }
    slot.generation = content.generation;
    slot.missed.clear();
}

void frameShown(void* data, wl_callback* callback, std::uint32_t) {
    auto* drawing = static_cast<Drawing*>(data);
    wl_callback_destroy(callback);
    drawing->frameCallback = nullptr;
}

const wl_callback_listener frameListener{frameShown};

void askForFrameCallback(Drawing& drawing, wl_surface* surface) {
    drawing.frameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(drawing.frameCallback, &frameListener, &drawing);
    drawing.askedForFrameMs = desktop::monotonicMilliseconds();
}

Slot* freeSlot(Drawing& drawing) {
    for (Slot& slot : drawing.slots)
        if (!slot.buffer || !slot.buffer->busy()) return &slot;
    return nullptr;
}

}  // namespace

void placeFrame(Screen& screen, const DisplayContent& content) {
    Drawing& drawing = screen.drawing;
    const int frameWidth = content.width() > 0 ? content.width() : 640;
    const int frameHeight = content.height() > 0 ? content.height() : 480;
    drawing.target =
        screen.scaledByCompositor()
            ? pixels::fitFrame(frameWidth, frameHeight, screen.size.width, screen.size.height)
            : pixels::fitFrame(frameWidth, frameHeight, screen.size.pixelWidth,
                               screen.size.pixelHeight);
    drawing.placedFrameWidth = frameWidth;
    drawing.placedFrameHeight = frameHeight;
    for (Slot& slot : drawing.slots) slot.generation = 0;
    drawing.damage = {{0, 0, frameWidth, frameHeight}};
    if (!screen.scaledByCompositor()) {
        drawing.scaler.configure(frameWidth, frameHeight, drawing.target);
        return;
    }
    wp_viewport_set_destination(screen.compositor.frameViewport, std::max(drawing.target.width, 1),
                                std::max(drawing.target.height, 1));
    wl_subsurface_set_position(screen.compositor.subsurface, drawing.target.x, drawing.target.y);
    wl_surface_commit(screen.surface);  // the position is the parent's state
}

void addDamage(Screen& screen, const DisplayContent& content, const std::vector<Area>& bands) {
    Drawing& drawing = screen.drawing;
    if (drawing.coloursGeneration != content.generation)
        drawing.damage = {{0, 0, content.width(), content.height()}};
    else
        drawing.damage.insert(drawing.damage.end(), bands.begin(), bands.end());
    // A surface that takes no frames for a while must not gather damage without end.
    if (drawing.damage.size() > 2 * mostDamageAreas)
        drawing.damage = {pixels::boundsOf(drawing.damage)};
}

bool handOver(Screen& screen, DisplayContent& content) {
    Drawing& drawing = screen.drawing;
    if (!screen.shell.configured || drawing.frameCallback || content.width() <= 0) return false;
    if (drawing.damage.empty()) {
        // Nothing new: still paced by the compositor, not by a loop that spins.
        askForFrameCallback(drawing, screen.drawnSurface());
        wl_surface_commit(screen.drawnSurface());
        return false;
    }
    Slot* slot = freeSlot(drawing);
    if (!slot) return false;
    if (content.width() != drawing.placedFrameWidth ||
        content.height() != drawing.placedFrameHeight)
        placeFrame(screen, content);
    const int bufferWidth = screen.scaledByCompositor() ? content.width() : screen.size.pixelWidth;
    const int bufferHeight =
        screen.scaledByCompositor() ? content.height() : screen.size.pixelHeight;
    if (!slotFits(*slot, bufferWidth, bufferHeight)) {
        slot->buffer = ShmBuffer::create(screen.links->globals.shm, bufferWidth, bufferHeight);
        slot->generation = 0;
        if (!slot->buffer) return false;
    }
    if (drawing.coloursGeneration != content.generation) takeColours(drawing, content);
    // Both buffers miss what changed; the one drawn now catches up. One
    // that is not drawn for long keeps the bounds of what it missed.
    for (Slot& each : drawing.slots) {
        each.missed.insert(each.missed.end(), drawing.damage.begin(), drawing.damage.end());
        if (each.missed.size() > 2 * mostDamageAreas) each.missed = {pixels::boundsOf(each.missed)};
    }
    const bool whole = slot->generation != content.generation;
    drawSlot(screen, *slot, content);

    wl_surface* surface = screen.drawnSurface();
    // With the buffer of that scale's size, never before.
    if (!screen.scaledByCompositor() && screen.size.shownBufferScale != screen.size.bufferScale) {
        wl_surface_set_buffer_scale(surface, screen.size.bufferScale);
        screen.size.shownBufferScale = screen.size.bufferScale;
    }
    slot->buffer->attach(surface);
    auto damage = [&](Area area) {
        if (!screen.scaledByCompositor()) area = drawing.scaler.windowAreaOf(area);
        if (!area.empty())
            wl_surface_damage_buffer(surface, area.x, area.y, area.width, area.height);
    };
    if (whole)  // black bars included
        wl_surface_damage_buffer(surface, 0, 0, slot->buffer->width(), slot->buffer->height());
    else if (drawing.damage.size() <= mostDamageAreas)
        for (const Area& area : drawing.damage) damage(area);
    else
        damage(pixels::boundsOf(drawing.damage));
    drawing.damage.clear();
    askForFrameCallback(drawing, surface);
    wl_surface_commit(surface);
    return true;
}

bool ready(const Screen& screen) {
    const Drawing& drawing = screen.drawing;
    return screen.shell.configured && !drawing.frameCallback &&
           std::any_of(drawing.slots.begin(), drawing.slots.end(),
                       [](const Slot& slot) { return !slot.buffer || !slot.buffer->busy(); });
}

bool stalled(const Screen& screen) {
    return screen.shell.configured && screen.drawing.frameCallback &&
           desktop::monotonicMilliseconds() - screen.drawing.askedForFrameMs >= stalledFrameMs;
}

void releaseDrawing(Screen& screen) {
    if (screen.drawing.frameCallback) wl_callback_destroy(screen.drawing.frameCallback);
    screen.drawing.frameCallback = nullptr;
    for (Slot& slot : screen.drawing.slots) slot.buffer.reset();
}

}  // namespace platform::wayland

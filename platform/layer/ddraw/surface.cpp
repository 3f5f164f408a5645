// IDirectDrawSurface7: memory, locking, blits, loss and restore, palettes.
// A primary surface's pixels are what its display shows; a rectangle of
// them may be held by the display's host instead (see showsStraight), and
// comes back before anything looks at it.
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/ddraw/objects.h"

#include <cstring>
#include <vector>

namespace platform::ddraw {
namespace {

// The call's own fields, with the surface it runs on.
Call callOn(const SurfaceObject& surface, Call call) {
    call.device = surface.display;
    call.object = surface.kind();
    return call;
}

// A null rectangle means the whole surface; any other must lie inside it
// and hold at least one pixel.
std::optional<RECT> resolve(const SurfaceObject& surface, const RECT* rect) {
    if (!rect)
        return RECT{0, 0, static_cast<LONG>(surface.width), static_cast<LONG>(surface.height)};
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > static_cast<LONG>(surface.width) ||
        rect->bottom > static_cast<LONG>(surface.height))
        return std::nullopt;
    return *rect;
}

DWORD bytesPerPixel(const SurfaceObject& surface) { return (surface.bitsPerPixel + 7) / 8; }

BYTE* pixelAt(SurfaceObject& surface, LONG x, LONG y) {
    return surface.pixels.data() + static_cast<std::size_t>(y) * surface.pitch +
           static_cast<std::size_t>(x) * bytesPerPixel(surface);
}

// Copies the source rectangle onto a destination rectangle of the same size
// on another surface. Rows go straight from source to destination: a blit
// once per frame allocates nothing and copies each byte once.
void copyPixels(SurfaceObject& destination, const RECT& to, SurfaceObject& source,
                const RECT& from) {
    const std::size_t rowBytes =
        static_cast<std::size_t>(to.right - to.left) * bytesPerPixel(destination);
    for (LONG y = 0; y < to.bottom - to.top; ++y)
        std::memcpy(pixelAt(destination, to.left, to.top + y),
                    pixelAt(source, from.left, from.top + y), rowBytes);
}

bool isEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

bool covers(const RECT& outer, const RECT& inner) {
    return isEmpty(inner) || (outer.left <= inner.left && outer.top <= inner.top &&
                              outer.right >= inner.right && outer.bottom >= inner.bottom);
}

void forgetHeld(SurfaceObject& primary) {
    primary.held = RECT{};
    SurfaceObject*& holder = frameHolder(primary.display);
    if (holder == &primary) holder = nullptr;
}

// Before a primary's rectangle is written or shown: what the display's host
// holds comes back into its surface, unless this write covers it whole
// (then it is forgotten). The host keeps one frame per display, so the
// bytes it holds for another primary of the display come back too.
void takeBackUnlessCovered(SurfaceObject& primary, const RECT& written) {
    SurfaceObject* holder = frameHolder(primary.display);
    if (!holder) return;
    if (holder == &primary && covers(written, primary.held))
        forgetHeld(primary);
    else
        holder->takeBackHeld();
}

DisplayFrame frameOf(const SurfaceObject& surface, const BYTE* pixels, LONG pitch,
                     const RECT& changed) {
    DisplayFrame frame;
    frame.pixels = pixels;
    frame.pitch = pitch;
    frame.width = surface.width;
    frame.height = surface.height;
    frame.bitsPerPixel = surface.bitsPerPixel;
    frame.palette = surface.palette ? surface.palette->entries.data() : nullptr;
    frame.changed = changed;
    return frame;
}

// A blit onto the primary in the same place of an 8-bit source whose host
// keeps frames: copying into the primary would only make a second copy of
// what the host keeps. The frame is shown straight from the source, and
// the host's copy stands for the primary's bytes until someone looks.
bool showsStraight(const SurfaceObject& primary, const RECT& to, const RECT& from) {
    return to.left == from.left && to.top == from.top && primary.bitsPerPixel == 8 &&
           host().keepsFrames(primary.display);
}

}  // namespace

void SurfaceObject::showOnDisplay(const RECT& changed) {
    takeBackUnlessCovered(*this, changed);
    host().present(display, frameOf(*this, pixels.data(), pitch, changed));
}

void SurfaceObject::takeBackHeld() {
    if (isEmpty(held)) return;
    host().readFrame(display, held, pixelAt(*this, held.left, held.top), pitch);
    forgetHeld(*this);
}

void takeBackHeldFrames(int display) {
    if (SurfaceObject* holder = frameHolder(display)) holder->takeBackHeld();
}

ULONG SurfaceObject::Release() {
    return releaseReference(*this, callOn(*this, {.name = "Release"}),
                            "Release of a surface that is already gone");
}

void SurfaceObject::die() {
    if (palette) {
        PaletteObject* attached = palette;
        palette = nullptr;
        if (!attached->dead && --attached->references == 0) attached->die();
    }
    if (owner && owner->primary == this) owner->primary = nullptr;
    forgetHeld(*this);  // its bytes go anyway
    std::vector<BYTE>().swap(pixels);
    dead = true;
}

HRESULT SurfaceObject::Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) {
    trace::TracedCall traced(
        callOn(*this, {.name = "Lock", .flags = flags, .rect = rectOrNone(rect)}));
    if (auto answer = traced.answerBefore(dead, "Lock of a surface that is gone")) return *answer;
    if (!description || description->dwSize != sizeof(DDSURFACEDESC2) || event)
        return traced.result(DDERR_INVALIDPARAMS);
    if (lost) return traced.result(DDERR_SURFACELOST);
    if (locked) return traced.result(DDERR_SURFACEBUSY);
    std::optional<RECT> area = resolve(*this, rect);
    if (!area) return traced.result(DDERR_INVALIDRECT);
    takeBackHeld();

    std::memset(description, 0, sizeof(DDSURFACEDESC2));
    description->dwSize = sizeof(DDSURFACEDESC2);
    description->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE;
    description->dwWidth = width;
    description->dwHeight = height;
    description->lPitch = pitch;
    description->lpSurface = pixelAt(*this, area->left, area->top);
    description->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    description->ddpfPixelFormat.dwRGBBitCount = bitsPerPixel;
    description->ddsCaps.dwCaps = caps;
    locked = true;
    lockedRect = *area;
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::Unlock(LPRECT rect) {
    trace::TracedCall traced(callOn(*this, {.name = "Unlock", .rect = rectOrNone(rect)}));
    if (auto answer = traced.answerBefore(dead, "Unlock of a surface that is gone")) return *answer;
    if (!locked) return traced.result(DDERR_NOTLOCKED);
    locked = false;
    if (isPrimary) showOnDisplay(lockedRect);
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect,
                           DWORD flags, LPDDBLTFX) {
    trace::TracedCall traced(callOn(*this, {.name = "Blt",
                                            .flags = flags,
                                            .rect = rectOrNone(destRect),
                                            .sourceRect = rectOrNone(sourceRect)}));
    if (auto answer = traced.answerBefore(dead, "Blt onto a surface that is gone")) return *answer;
    SurfaceObject* from = findSurface(source);
    if (!from) return traced.result(DDERR_INVALIDPARAMS);
    if (from->dead) {
        traced.problem("Blt from a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
    if (from->owner != owner) return traced.result(DDERR_INVALIDPARAMS);
    if (lost || from->lost) return traced.result(DDERR_SURFACELOST);
    if (locked || from->locked) return traced.result(DDERR_SURFACEBUSY);
    std::optional<RECT> to = resolve(*this, destRect);
    std::optional<RECT> area = resolve(*from, sourceRect);
    if (!to || !area) return traced.result(DDERR_INVALIDRECT);
    if (from->bitsPerPixel != bitsPerPixel) return traced.result(DDERR_INVALIDPIXELFORMAT);
    // The saver copies a work surface onto its primary surface one to one;
    // stretching and blits within one surface are not offered.
    if (from == this || to->right - to->left != area->right - area->left ||
        to->bottom - to->top != area->bottom - area->top)
        return traced.result(DDERR_UNSUPPORTED);
    from->takeBackHeld();  // a primary as the source gives its own bytes
    if (!isPrimary) {
        copyPixels(*this, *to, *from, *area);
        return traced.result(DD_OK);
    }
    takeBackUnlessCovered(*this, *to);
    if (showsStraight(*this, *to, *area)) {
        host().present(display, frameOf(*this, from->pixels.data(), from->pitch, *to));
        held = *to;
        frameHolder(display) = this;
    } else {
        copyPixels(*this, *to, *from, *area);
        showOnDisplay(*to);
    }
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::Restore() {
    trace::TracedCall traced(callOn(*this, {.name = "Restore"}));
    if (auto answer = traced.answerBefore(dead, "Restore of a surface that is gone"))
        return *answer;
    if (!lost) return traced.result(DD_OK);
    if (owner->suspended) return traced.result(DDERR_NOEXCLUSIVEMODE);
    const DisplayMode mode = currentMode(display);
    if (mode.bitsPerPixel != bitsPerPixel ||
        (isPrimary && (mode.width != width || mode.height != height)))
        return traced.result(DDERR_WRONGMODE);
    lost = false;
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::SetPalette(LPDIRECTDRAWPALETTE newPalette) {
    trace::TracedCall traced(callOn(*this, {.name = "SetPalette"}));
    if (auto answer = traced.answerBefore(dead, "SetPalette on a surface that is gone"))
        return *answer;
    PaletteObject* attached = nullptr;
    if (newPalette) {
        attached = findPalette(newPalette);
        if (!attached) return traced.result(DDERR_INVALIDPARAMS);
        if (attached->dead) {
            traced.problem("SetPalette with a palette that is gone");
            return traced.result(DDERR_INVALIDOBJECT);
        }
    }
    if (lost) return traced.result(DDERR_SURFACELOST);
    if (bitsPerPixel != 8) return traced.result(DDERR_INVALIDPIXELFORMAT);
    if (attached == palette) return traced.result(DD_OK);
    if (attached) ++attached->references;
    if (PaletteObject* previous = palette) {
        palette = nullptr;
        if (--previous->references == 0) previous->die();
    }
    palette = attached;
    if (isPrimary) showOnDisplay(RECT{0, 0, 0, 0});
    return traced.result(DD_OK);
}

}  // namespace platform::ddraw

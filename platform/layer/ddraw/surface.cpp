// IDirectDrawSurface7: memory, locking, blits, loss and restore, palettes.
// A primary surface's pixels are what its display shows.
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/ddraw/objects.h"

#include <cstring>
#include <vector>

namespace platform::ddraw {
namespace {

Call callOn(const SurfaceObject& surface, const char* name) {
    Call call;
    call.name = name;
    call.device = surface.display;
    call.object = surface.kind();
    return call;
}

// A null rectangle means the whole surface; any other must lie inside it
// and hold at least one pixel.
std::optional<RECT> resolve(const SurfaceObject& surface, const RECT* rect) {
    if (!rect) return RECT{0, 0, static_cast<LONG>(surface.width), static_cast<LONG>(surface.height)};
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
        rect->top >= rect->bottom || rect->right > static_cast<LONG>(surface.width) ||
        rect->bottom > static_cast<LONG>(surface.height))
        return std::nullopt;
    return *rect;
}

DWORD bytesPerPixel(const SurfaceObject& surface) { return (surface.bitsPerPixel + 7) / 8; }

BYTE* pixelAt(SurfaceObject& surface, LONG x, LONG y) {
    return surface.pixels.data() + static_cast<std::size_t>(y) * surface.pitch +
           static_cast<std::size_t>(x) * bytesPerPixel(surface);
}

// Copies the source rectangle onto the destination rectangle, stretching by
// nearest pixel when their sizes differ. Rows go straight from source to
// destination: a blit once per frame allocates nothing and copies each byte
// once.
void copyPixels(SurfaceObject& destination, const RECT& to, SurfaceObject& source,
                const RECT& from) {
    const DWORD bytes = bytesPerPixel(destination);
    const LONG toWidth = to.right - to.left;
    const LONG toHeight = to.bottom - to.top;
    const LONG fromWidth = from.right - from.left;
    const LONG fromHeight = from.bottom - from.top;
    const std::size_t rowBytes = static_cast<std::size_t>(toWidth) * bytes;
    SurfaceObject* origin = &source;
    SurfaceObject snapshot;
    if (&destination == &source) {  // overlapping blits read the old frame
        snapshot.width = source.width;
        snapshot.height = source.height;
        snapshot.bitsPerPixel = source.bitsPerPixel;
        snapshot.pitch = source.pitch;
        snapshot.pixels = source.pixels;
        origin = &snapshot;
    }
    for (LONG y = 0; y < toHeight; ++y) {
        const LONG sourceY = from.top + y * fromHeight / toHeight;
        BYTE* row = pixelAt(destination, to.left, to.top + y);
        if (toWidth == fromWidth) {
            std::memcpy(row, pixelAt(*origin, from.left, sourceY), rowBytes);
        } else {
            for (LONG x = 0; x < toWidth; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * bytes,
                            pixelAt(*origin, from.left + x * fromWidth / toWidth, sourceY), bytes);
        }
    }
}

}  // namespace

void SurfaceObject::showOnDisplay(const RECT& changed) {
    DisplayFrame frame;
    frame.pixels = pixels.data();
    frame.pitch = pitch;
    frame.width = width;
    frame.height = height;
    frame.bitsPerPixel = bitsPerPixel;
    frame.palette = palette ? palette->entries.data() : nullptr;
    frame.changed = changed;
    host().present(display, frame);
}

ULONG SurfaceObject::Release() {
    trace::TracedCall traced(callOn(*this, "Release"));
    if (dead) {
        traced.problem("Release of a surface that is already gone");
        return traced.value(ULONG{0});
    }
    if (--references == 0) die();
    return traced.value(references);
}

void SurfaceObject::die() {
    if (palette) {
        PaletteObject* attached = palette;
        palette = nullptr;
        if (!attached->dead && --attached->references == 0) attached->die();
    }
    if (owner && owner->primary == this) owner->primary = nullptr;
    std::vector<BYTE>().swap(pixels);
    dead = true;
}

HRESULT SurfaceObject::Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) {
    Call call = callOn(*this, "Lock");
    call.flags = flags;
    if (rect) call.rect = *rect;
    trace::TracedCall traced(std::move(call));
    if (traced.injected()) return *traced.injected();
    if (dead) {
        traced.problem("Lock of a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
    if (!description || description->dwSize != sizeof(DDSURFACEDESC2) || event)
        return traced.result(DDERR_INVALIDPARAMS);
    if (lost) return traced.result(DDERR_SURFACELOST);
    if (locked) return traced.result(DDERR_SURFACEBUSY);
    std::optional<RECT> area = resolve(*this, rect);
    if (!area) return traced.result(DDERR_INVALIDRECT);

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
    Call call = callOn(*this, "Unlock");
    if (rect) call.rect = *rect;
    trace::TracedCall traced(std::move(call));
    if (traced.injected()) return *traced.injected();
    if (dead) {
        traced.problem("Unlock of a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
    if (!locked) return traced.result(DDERR_NOTLOCKED);
    locked = false;
    if (isPrimary) showOnDisplay(lockedRect);
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect,
                           DWORD flags, LPDDBLTFX) {
    Call call = callOn(*this, "Blt");
    call.flags = flags;
    if (destRect) call.rect = *destRect;
    if (sourceRect) call.sourceRect = *sourceRect;
    trace::TracedCall traced(std::move(call));
    if (traced.injected()) return *traced.injected();
    if (dead) {
        traced.problem("Blt onto a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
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
    copyPixels(*this, *to, *from, *area);
    if (isPrimary) showOnDisplay(*to);
    return traced.result(DD_OK);
}

HRESULT SurfaceObject::Restore() {
    trace::TracedCall traced(callOn(*this, "Restore"));
    if (traced.injected()) return *traced.injected();
    if (dead) {
        traced.problem("Restore of a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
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
    trace::TracedCall traced(callOn(*this, "SetPalette"));
    if (traced.injected()) return *traced.injected();
    if (dead) {
        traced.problem("SetPalette on a surface that is gone");
        return traced.result(DDERR_INVALIDOBJECT);
    }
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

// IDirectDraw7: cooperative level, display mode, surfaces, palettes and the
// vertical-blank wait of one display.
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/ddraw/objects.h"
#include "platform/layer/user32/windows.h"

#include <algorithm>

namespace platform::ddraw {
namespace {

// Rounds up to whole bytes: 8 bits give 1, 24 give (24 + 7) / 8 = 3.
constexpr DWORD bytesPerPixel(DWORD bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

bool validDepth(DWORD bitsPerPixel) {
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// The call's own fields, with the object it runs on.
Call callOn(const DirectDrawObject& object, Call call) {
    // CreateSurface later replaces this kind with that of the surface asked for, when it has a
    // description.
    call.device = object.display;
    call.object = ObjectKind::directDraw;
    return call;
}

}  // namespace

ULONG DirectDrawObject::Release() {
    return releaseReference(*this, callOn(*this, {.name = "Release"}),
                            "Release of a DirectDraw object that is already gone");
}

// Frees no memory here: the object is only marked dead, and answerBefore turns that mark into
// DDERR_INVALIDOBJECT for later calls.
void DirectDrawObject::die() {
    // Everything the object made goes with it.
    for (SurfaceObject* surface : surfaces)
        if (!surface->dead) surface->die();
    for (PaletteObject* palette : palettes)
        if (!palette->dead) palette->die();
    giveUpExclusive();
    dead = true;
}

// Undoes what the exclusive branch of SetCooperativeLevel and SetDisplayMode set up. It does
// nothing for an object that is not exclusive, so die and a switch to the normal level can both
// call it unconditionally.
void DirectDrawObject::giveUpExclusive() {
    if (!exclusive) return;
    takeBackHeldFrames(display);  // before the device window, and the host's frame, go
    // The desktop mode comes back while the object still covers the display,
    // so that its full-screen window follows the display back to its size.
    if (modeSet) {
        modeSet.reset();
        changeMode(display, desktopMode(display), ModeChange::backToDesktop);
    }
    exclusive = false;
    suspended = false;
    // exclusiveOwner returns a reference to the display's slot; clearing it lets another object
    // become exclusive there.
    exclusiveOwner(display) = nullptr;
    // Without DDSCL_CREATEDEVICEWINDOW the device window is the program's own and must survive
    // this.
    if (ownsDeviceWindow) user32::destroyWindow(deviceWindow);
    ownsDeviceWindow = false;
    deviceWindow = nullptr;
    focusWindow = nullptr;
    host().closeDeviceWindow(display);
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
    trace::TracedCall traced(
        callOn(*this, {.name = "SetCooperativeLevel", .flags = flags, .window = window}));
    // This comes before any check or change of state, because an injected result, even DD_OK,
    // stands in for the whole call.
    if (auto answer =
            traced.answerBefore(dead, "SetCooperativeLevel on a released DirectDraw object"))
        return *answer;
    const bool wantsExclusive = flags & DDSCL_EXCLUSIVE;
    const bool wantsFullscreen = flags & DDSCL_FULLSCREEN;
    const bool wantsNormal = flags & DDSCL_NORMAL;
    // Two combinations pass: exclusive with fullscreen, or normal without exclusive and
    // fullscreen. Fullscreen alone fails the first test, and flags of 0 fail the last. The flags
    // are held as bool, so the comparison is of set or not set, not of differing bit values.
    if (wantsExclusive != wantsFullscreen || (wantsNormal && wantsExclusive) ||
        (!wantsNormal && !wantsExclusive))
        return traced.result(DDERR_INVALIDPARAMS);
    if (wantsExclusive && !user32::findWindow(window)) return traced.result(DDERR_INVALIDPARAMS);
    // The normal level may come with a null window, but a window that is given must exist.
    if (window && !user32::findWindow(window)) return traced.result(DDERR_INVALIDPARAMS);

    if (!wantsExclusive) {
        giveUpExclusive();
    } else {
        DirectDrawObject*& owner = exclusiveOwner(display);
        if (owner && owner != this) return traced.result(DDERR_EXCLUSIVEMODEALREADYSET);
        // When the owner asks for the exclusive level again, this block is skipped: its focus and
        // device windows stay as they were, and only the stored flags change.
        if (!exclusive) {
            owner = this;
            exclusive = true;
            focusWindow = window;
            if (flags & DDSCL_CREATEDEVICEWINDOW) {
                deviceWindow = user32::createDeviceWindow(display, displayRect(display));
                ownsDeviceWindow = true;
            } else {
                deviceWindow = window;
                // A full-screen window covers its display.
                user32::findWindow(window)->rect = displayRect(display);
            }
            host().openDeviceWindow(display);
        }
    }
    // Set for the normal level too; CreateSurface and CreatePalette refuse to work until it is.
    cooperativeLevelSet = true;
    cooperativeFlags = flags;
    return traced.result(DD_OK);
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel,
                                         DWORD refreshRate, DWORD flags) {
    trace::TracedCall traced(callOn(*this, {.name = "SetDisplayMode",
                                            .flags = flags,
                                            .width = width,
                                            .height = height,
                                            .bitsPerPixel = bitsPerPixel,
                                            .refreshRate = refreshRate}));
    if (auto answer = traced.answerBefore(dead, "SetDisplayMode on a released DirectDraw object"))
        return *answer;
    // Only bit 0 may be set, and it does not affect the mode: 1 passes, 2 is refused.
    if (flags & ~1u) return traced.result(DDERR_INVALIDPARAMS);
    if (!exclusive) return traced.result(DDERR_NOEXCLUSIVEMODE);
    if (width == 0 || height == 0 || !validDepth(bitsPerPixel))
        return traced.result(DDERR_INVALIDMODE);
    // A refresh rate of 0 means the desktop's: 640 by 480 at 8 bits with rate 0 on a 60 Hz desktop
    // asks for 60.
    DisplayMode mode{width, height, bitsPerPixel,
                     refreshRate ? refreshRate : desktopMode(display).refreshRate};
    if (!changeMode(display, mode, ModeChange::toProgramMode))
        return traced.result(DDERR_INVALIDMODE);
    // Recorded only once the change has succeeded, since giveUpExclusive reads it to decide
    // whether the desktop mode must be brought back.
    modeSet = mode;
    return traced.result(DD_OK);
}

HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                        IUnknown* outer) {
    // The request is copied into the call before it is checked, so the observer also sees the
    // values of a call that is then refused. The description may still be null here.
    Call call = callOn(*this, {.name = "CreateSurface"});
    if (description) {
        call.flags = description->dwFlags;
        call.caps = description->ddsCaps.dwCaps;
        call.width = description->dwWidth;
        call.height = description->dwHeight;
        call.object = (description->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)
                          ? ObjectKind::primarySurface
                          : ObjectKind::workSurface;
    }
    trace::TracedCall traced(std::move(call));
    if (auto answer = traced.answerBefore(dead, "CreateSurface on a released DirectDraw object"))
        return *answer;
    if (!description || !surface || outer || description->dwSize != sizeof(DDSURFACEDESC2))
        return traced.result(DDERR_INVALIDPARAMS);
    if (!cooperativeLevelSet) return traced.result(DDERR_NOCOOPERATIVELEVELSET);
    const DWORD descriptionFlags = description->dwFlags;
    // The pixels and their pitch are the layer's own, so a caller cannot supply either.
    if (descriptionFlags & (DDSD_PITCH | DDSD_LPSURFACE)) return traced.result(DDERR_INVALIDPARAMS);
    // Caps count only when DDSD_CAPS says they are filled in. Without it they are 0, neither kind
    // is wanted, and the test below answers DDERR_INVALIDCAPS.
    const DWORD caps = (descriptionFlags & DDSD_CAPS) ? description->ddsCaps.dwCaps : 0;
    const bool primaryWanted = caps & DDSCAPS_PRIMARYSURFACE;
    const bool offscreenWanted = caps & DDSCAPS_OFFSCREENPLAIN;
    // Exactly one of the two kinds must be asked for; both or neither is refused.
    if (primaryWanted == offscreenWanted) return traced.result(DDERR_INVALIDCAPS);

    // The current mode gives every surface its depth, and the primary its size as well.
    const DisplayMode mode = currentMode(display);
    DWORD width = mode.width;
    DWORD height = mode.height;
    if (primaryWanted) {
        if (descriptionFlags & (DDSD_WIDTH | DDSD_HEIGHT))
            return traced.result(DDERR_INVALIDPARAMS);
        if (primary) return traced.result(DDERR_PRIMARYSURFACEALREADYEXISTS);
    } else {
        // Both size flags are needed; a width without a height is refused.
        if ((descriptionFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
            return traced.result(DDERR_INVALIDPARAMS);
        width = description->dwWidth;
        height = description->dwHeight;
        // The limit keeps the sums below in range: at 32 bits a row is at most 16384 * 4 = 65536
        // bytes, which fits a LONG.
        if (width == 0 || height == 0 || width > 16384 || height > 16384)
            return traced.result(DDERR_INVALIDPARAMS);
    }

    SurfaceObject* made = newSurface();
    made->owner = this;
    made->display = display;
    made->isPrimary = primaryWanted;
    made->caps = primaryWanted ? caps : (caps | DDSCAPS_SYSTEMMEMORY);
    made->width = width;
    made->height = height;
    made->bitsPerPixel = mode.bitsPerPixel;
    const LONG natural = static_cast<LONG>(width * bytesPerPixel(mode.bitsPerPixel));
    made->pitch = natural;
    // The configured pitch can widen rows but never cut them short. With 1024 set, a 640 wide
    // surface gets 1024 at 8 bits but keeps its natural 1920 at 24 bits. Code that walks the
    // pixels must therefore step by pitch, not by width.
    if (!primaryWanted && workSurfacePitch()) made->pitch = std::max(natural, *workSurfacePitch());
    // The cast makes the product a size_t before it can overflow a LONG; new surfaces start with
    // all bytes 0.
    made->pixels.assign(static_cast<std::size_t>(made->pitch) * height, 0);
    // The list is how die reaches the surface, and primary is what makes a second primary surface
    // fail above.
    surfaces.push_back(made);
    if (primaryWanted) primary = made;
    *surface = made;
    return traced.result(DD_OK);
}

HRESULT DirectDrawObject::CreatePalette(DWORD flags, LPPALETTEENTRY entries,
                                        LPDIRECTDRAWPALETTE* palette, IUnknown* outer) {
    trace::TracedCall traced(callOn(*this, {.name = "CreatePalette", .flags = flags}));
    if (auto answer = traced.answerBefore(dead, "CreatePalette on a released DirectDraw object"))
        return *answer;
    if (!entries || !palette || outer) return traced.result(DDERR_INVALIDPARAMS);
    if (!(flags & DDPCAPS_8BIT)) return traced.result(DDERR_UNSUPPORTED);
    if (!cooperativeLevelSet) return traced.result(DDERR_NOCOOPERATIVELEVELSET);
    PaletteObject* made = newPalette();
    made->owner = this;
    made->display = display;
    made->caps = flags;
    // Reads 256 entries whatever the other flags say, so the caller's array must hold that many.
    // They are copied, and later changes to that array do not reach the palette.
    std::copy(entries, entries + 256, made->entries.begin());
    palettes.push_back(made);
    *palette = made;
    return traced.result(DD_OK);
}

HRESULT DirectDrawObject::WaitForVerticalBlank(DWORD flags, HANDLE event) {
    trace::TracedCall traced(callOn(*this, {.name = "WaitForVerticalBlank", .flags = flags}));
    if (auto answer =
            traced.answerBefore(dead, "WaitForVerticalBlank on a released DirectDraw object"))
        return *answer;
    if (flags == DDWAITVB_BLOCKBEGINEVENT) return traced.result(DDERR_UNSUPPORTED);
    // The flags are compared whole, so BLOCKBEGIN and BLOCKEND together are refused, as is an
    // event handle.
    if ((flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) || event)
        return traced.result(DDERR_INVALIDPARAMS);
    // The host is not told which of the two was asked for, so both wait for the same moment.
    host().waitForVerticalBlank(display);
    return traced.result(DD_OK);
}

HRESULT DirectDrawObject::GetMonitorFrequency(DWORD* frequency) {
    trace::TracedCall traced(callOn(*this, {.name = "GetMonitorFrequency"}));
    if (auto answer =
            traced.answerBefore(dead, "GetMonitorFrequency on a released DirectDraw object"))
        return *answer;
    if (!frequency) return traced.result(DDERR_INVALIDPARAMS);
    *frequency = currentMode(display).refreshRate;
    // Noted in the call as well, so the observer sees the rate that was handed out.
    traced.call().refreshRate = *frequency;
    return traced.result(DD_OK);
}

}  // namespace platform::ddraw

// The layer's DirectDraw objects. Each lives in a registry until the layer
// is reset: a released object stays there, dead, so that later calls on it
// are caught and reported instead of touching freed memory.
#pragma once

#include "platform/api/ddraw.h"
#include "platform/host/call_trace.h"
#include "platform/host/host.h"
#include "platform/host/layer_control.h"
#include "platform/layer/common/tracing.h"

#include <array>
#include <optional>
#include <vector>

namespace platform::ddraw {

class SurfaceObject;
class PaletteObject;

class DirectDrawObject final : public IDirectDraw7 {
public:
    explicit DirectDrawObject(int display) : display(display) {}

    ULONG Release() override;
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                          IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                          IUnknown* outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                           DWORD flags) override;
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
    HRESULT GetMonitorFrequency(DWORD* frequency) override;

    void die();              // last release: children, exclusive mode and mode go too
    void giveUpExclusive();  // mode restored, device window gone

    int display;
    ULONG references = 1;
    bool dead = false;
    bool cooperativeLevelSet = false;
    DWORD cooperativeFlags = 0;
    bool exclusive = false;
    bool suspended = false;  // exclusive, but its focus window lost activation
    HWND focusWindow = nullptr;
    HWND deviceWindow = nullptr;
    bool ownsDeviceWindow = false;
    std::optional<DisplayMode> modeSet;  // the mode this object switched its display to
    SurfaceObject* primary = nullptr;
    std::vector<SurfaceObject*> surfaces;
    std::vector<PaletteObject*> palettes;
};

class SurfaceObject final : public IDirectDrawSurface7 {
public:
    ULONG Release() override;
    HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags,
                LPDDBLTFX effects) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPRECT rect) override;
    HRESULT Restore() override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;

    void die();
    ObjectKind kind() const {
        return isPrimary ? ObjectKind::primarySurface : ObjectKind::workSurface;
    }
    void showOnDisplay(const RECT& changed);
    // A primary's bytes the display's host holds instead of `pixels` (see
    // Blt) come back into `pixels`; the next step may look at them.
    void takeBackHeld();

    DirectDrawObject* owner = nullptr;
    int display = 0;
    bool isPrimary = false;
    DWORD caps = 0;
    ULONG references = 1;
    bool dead = false;
    bool lost = false;
    bool locked = false;
    RECT lockedRect{};
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 8;
    LONG pitch = 0;
    std::vector<BYTE> pixels;
    // A primary's rectangle shown straight from the surface blitted onto it:
    // its bytes are the host's kept frame, not `pixels` (empty: none).
    RECT held{};
    PaletteObject* palette = nullptr;
};

class PaletteObject final : public IDirectDrawPalette {
public:
    ULONG Release() override;
    void die();

    DirectDrawObject* owner = nullptr;
    int display = 0;
    ULONG references = 1;
    bool dead = false;
    DWORD caps = 0;
    std::array<PALETTEENTRY, 256> entries{};
};

DirectDrawObject* newDirectDraw(int display);
SurfaceObject* newSurface();
PaletteObject* newPalette();

// Objects of the current desktop, found by their interface pointers (null
// for anything the layer did not hand out since the last reset).
DirectDrawObject* findDirectDraw(IDirectDraw7* object);
SurfaceObject* findSurface(IDirectDrawSurface7* object);
PaletteObject* findPalette(IDirectDrawPalette* object);

// The display's primary bytes held by its host come back into their
// surface, before the display's mode changes, its surfaces are lost or its
// device window closes (the host may drop its frame then).
void takeBackHeldFrames(int display);

// Every live surface of a display.
std::vector<SurfaceObject*> liveSurfaces(int display);
std::vector<DirectDrawObject*> liveDirectDraws();

LiveObjects countLiveObjects();

// The off-screen row pitch that a test asked for, if any.
std::optional<LONG> workSurfacePitch();

void resetObjects();

// Release, as each object answers it: one reference fewer, and the object
// goes with the last one. Releasing an object that is already gone is a
// misuse, noted in the call.
template <typename Object>
ULONG releaseReference(Object& object, Call call, const char* misuse) {
    trace::TracedCall traced(std::move(call));
    if (object.dead) {
        traced.problem(misuse);
        return traced.value(ULONG{0});
    }
    if (--object.references == 0) object.die();
    return traced.value(object.references);
}

}  // namespace platform::ddraw

#include "display/device_set.h"

#include <cstring>

std::vector<GUID> deviceGuids;
std::vector<LPDIRECTDRAW7> directDraws;
std::vector<LPDIRECTDRAWSURFACE7> primarySurfaces;
std::vector<LPDIRECTDRAWSURFACE7> workSurfaces;
std::vector<LPDIRECTDRAWPALETTE> palettes;

void (*afterDevicesBuilt)() = nullptr;

namespace {

constexpr DWORD firstDeviceLevel = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT;
constexpr DWORD laterDeviceLevel =
    DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_SETFOCUSWINDOW | DDSCL_CREATEDEVICEWINDOW;

// Whether enumeration reported the primary display driver, the entry without a GUID.
bool primaryDriverReported = false;

// The all-zero GUID stands for the primary display driver in deviceGuids;
// no display that enumeration names carries it.
bool isPrimaryDriver(const GUID& guid) {
    const GUID none{};
    return std::memcmp(&guid, &none, sizeof(GUID)) == 0;
}

bool alreadyEnumerated(const GUID& guid) {
    for (const GUID& known : deviceGuids) {
        if (std::memcmp(&known, &guid, sizeof(GUID)) == 0) return true;
    }
    return false;
}

template <typename Interface>
void releaseSlot(Interface*& slot) {
    if (slot == nullptr) return;
    slot->Release();
    slot = nullptr;
}

}  // namespace

std::size_t deviceCount() { return deviceGuids.size(); }

BOOL WINAPI onDeviceEnumerated(GUID* guid, LPSTR, LPSTR, LPVOID, HMONITOR) {
    if (guid == nullptr) {
        primaryDriverReported = true;
    } else if (!alreadyEnumerated(*guid)) {
        // A GUID names one display: a repeat would build a second exclusive
        // DirectDraw object for it. Wine reports every monitor of an adapter
        // under the adapter's GUID; the first entry stands for the display.
        deviceGuids.push_back(*guid);
    }
    return DDENUMRET_OK;
}

void enumerateDevices() {
    deviceGuids.clear();
    primaryDriverReported = false;
    DirectDrawEnumerateExA(onDeviceEnumerated, nullptr, DDENUM_ATTACHEDSECONDARYDEVICES);
    // Some platforms report only the primary display driver. Driving it as
    // device 0 lets the saver run there instead of showing nothing.
    if (deviceGuids.empty() && primaryDriverReported) deviceGuids.push_back(GUID{});
}

LPCSTR createDevices(HWND window) {
    const std::size_t count = deviceCount();
    directDraws.assign(count, nullptr);
    primarySurfaces.assign(count, nullptr);
    workSurfaces.assign(count, nullptr);
    palettes.assign(count, nullptr);

    for (std::size_t i = 0; i < count; ++i) {
        GUID* guid = isPrimaryDriver(deviceGuids[i]) ? nullptr : &deviceGuids[i];
        // Objects are kept only on success: a failed call promises nothing
        // about what it left in its result.
        LPVOID created = nullptr;
        if (DirectDrawCreateEx(guid, &created, IID_IDirectDraw7, nullptr) != DD_OK) {
            return "DirectDrawCreateEx FAILED";
        }
        directDraws[i] = static_cast<LPDIRECTDRAW7>(created);
        LPDIRECTDRAW7 directDraw = directDraws[i];

        if (directDraw->SetCooperativeLevel(window, i == 0 ? firstDeviceLevel : laterDeviceLevel) !=
            DD_OK) {
            return "SetCooperativeLevel FAILED";
        }
        if (directDraw->SetDisplayMode(640, 480, 8, 0, 0) != DD_OK) {
            return "SetDisplayMode FAILED";
        }

        // The platform's own record size: 124 bytes on 32-bit Windows, more
        // on 64-bit, where 124 would be refused.
        DDSURFACEDESC2 description;
        std::memset(&description, 0, sizeof description);
        description.dwSize = sizeof description;
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        LPDIRECTDRAWSURFACE7 surface = nullptr;
        if (directDraw->CreateSurface(&description, &surface, nullptr) != DD_OK) {
            return "CreateSurface FAILED";
        }
        primarySurfaces[i] = surface;

        description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        description.dwWidth = 640;
        description.dwHeight = 480;
        surface = nullptr;
        if (directDraw->CreateSurface(&description, &surface, nullptr) != DD_OK) {
            return "CreateSurface FAILED";
        }
        workSurfaces[i] = surface;
    }

    if (afterDevicesBuilt != nullptr) afterDevicesBuilt();
    return nullptr;
}

void resetDeviceSet() {
    deviceGuids.clear();
    directDraws.clear();
    primarySurfaces.clear();
    workSurfaces.clear();
    palettes.clear();
    afterDevicesBuilt = nullptr;
}

void installPalette(const ColourEntry* palette) {
    PALETTEENTRY entries[paletteSize];
    for (int i = 0; i < paletteSize; ++i) {
        entries[i] = {palette[i].red, palette[i].green, palette[i].blue, palette[i].flags};
    }
    for (std::size_t i = 0; i < directDraws.size(); ++i) {
        LPDIRECTDRAWPALETTE created = nullptr;
        // A display without its palette still shows the effect, in wrong
        // colours; that is no reason to stop the others.
        if (directDraws[i]->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &created,
                                          nullptr) != DD_OK) {
            continue;
        }
        palettes[i] = created;
        primarySurfaces[i]->SetPalette(palettes[i]);
    }
}

void releaseDevices() {
    for (std::size_t i = 0; i < directDraws.size(); ++i) {
        if (directDraws[i] == nullptr) continue;
        releaseSlot(primarySurfaces[i]);
        releaseSlot(workSurfaces[i]);
        releaseSlot(palettes[i]);
        releaseSlot(directDraws[i]);
    }
}

// The displays the saver drives: one DirectDraw object, primary surface,
// work surface and palette object per display, in enumeration order.
#pragma once

#include "effect/frame_types.h"
#include "platform/platform.h"

#include <cstddef>
#include <vector>

// Five parallel sequences, indexed by device number. A null slot is an
// object never created or already released.
extern std::vector<GUID> deviceGuids;
extern std::vector<LPDIRECTDRAW7> directDraws;
extern std::vector<LPDIRECTDRAWSURFACE7> primarySurfaces;
extern std::vector<LPDIRECTDRAWSURFACE7> workSurfaces;
extern std::vector<LPDIRECTDRAWPALETTE> palettes;

// createDevices' last step once every device is built. The window's owner
// sets it: the device set knows nothing of what the window does with input.
extern void (*afterDevicesBuilt)();

// Back to the state at program start (empty sequences, no hook), for tests
// that run the saver more than once in one process.
void resetDeviceSet();

// The number of devices, fixed once enumeration is over.
std::size_t deviceCount();

void enumerateDevices();
BOOL WINAPI onDeviceEnumerated(GUID* guid, LPSTR driverDescription, LPSTR driverName,
                               LPVOID context, HMONITOR monitor);

// Null when every display is in 640 x 480 x 8 exclusive mode with its two
// surfaces; else the failure's text for the caller to show, with whatever
// was built still held (releaseDevices gives it back).
LPCSTR createDevices(HWND window);

// Copies the entries into a palette object per display, on its primary surface.
void installPalette(const ColourEntry* palette);

// Gives back every object still held; later calls find nothing.
void releaseDevices();

// The part of DirectDraw 7 that Marevo calls, declared under the platform's
// own names and values for hosts that have no DirectDraw. The interfaces
// carry only the methods the saver calls, in the platform's signatures.
#pragma once

#include "platform/api/win32.h"

// The code is decimal and fills the low bits: 450 is 0x1C2, so MAKE_DDHRESULT(450) is 0x887601C2.
// The top bit is set, which makes the signed HRESULT negative, as a failure must be.
#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000u | (code)))

#define DD_OK ((HRESULT)0)
// These four are general COM codes, not DirectDraw's own, so they are written out whole instead of
// going through MAKE_DDHRESULT.
#define DDERR_GENERIC ((HRESULT)0x80004005u)
#define DDERR_UNSUPPORTED ((HRESULT)0x80004001u)
#define DDERR_INVALIDPARAMS ((HRESULT)0x80070057u)
#define DDERR_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(90)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(212)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
// On the platform, Restore brings back a lost surface's memory but not its pixels, so the contents
// must be drawn again afterwards.
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_WASSTILLDRAWING MAKE_DDHRESULT(540)
#define DDERR_INVALIDDIRECTDRAWGUID MAKE_DDHRESULT(561)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_EXCLUSIVEMODEALREADYSET MAKE_DDHRESULT(581)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_WRONGMODE MAKE_DDHRESULT(587)

#define DDENUM_ATTACHEDSECONDARYDEVICES 0x00000001
// What the enumeration callback returns: CANCEL ends the enumeration, OK goes on to the next
// device.
#define DDENUMRET_CANCEL 0
#define DDENUMRET_OK 1

// On the platform, EXCLUSIVE must be joined with FULLSCREEN, and NORMAL cannot be combined with
// either.
#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_SETFOCUSWINDOW 0x00000080
#define DDSCL_SETDEVICEWINDOW 0x00000100
#define DDSCL_CREATEDEVICEWINDOW 0x00000200

// Bits for dwFlags that say which fields of DDSURFACEDESC2 hold a value. A description giving
// caps, height and width has 0x1 | 0x2 | 0x4 = 0x7.
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_LPSURFACE 0x00000800

#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800

#define DDPCAPS_8BIT 0x00000004
// Lets the program define all 256 entries; without it the platform keeps entries 0 and 255 for
// black and white.
#define DDPCAPS_ALLOW256 0x00000040

#define DDLOCK_WAIT 0x00000001
#define DDWAITVB_BLOCKBEGIN 0x00000001
#define DDWAITVB_BLOCKBEGINEVENT 0x00000002
#define DDWAITVB_BLOCKEND 0x00000004

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// Field order and sizes as on the platform, so that sizeof gives the size
// a caller puts in dwSize.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next, which may be more than the width. Step through rows by this,
    // not by dwWidth.
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // Filled in by Lock and valid until Unlock. Its size changes the whole struct: nine 32-bit
    // fields (36 bytes) come before it, so sizeof is 124 with 4-byte pointers and, with padding,
    // 136 with 8-byte ones.
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

struct DDBLTFX;
typedef DDBLTFX* LPDDBLTFX;

// Declares Release but neither AddRef nor QueryInterface, so the virtual table is not laid out as
// the platform's. Objects behind these interfaces must be built against this header.
struct IUnknown {
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile;
    // callers let go of an object with Release.
    ~IUnknown() = default;
};

struct IDirectDrawPalette : IUnknown {
protected:
    ~IDirectDrawPalette() = default;
};
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;

struct IDirectDrawSurface7 : IUnknown {
    virtual HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect,
                        DWORD flags, LPDDBLTFX effects) = 0;
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 description, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPRECT rect) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) = 0;

protected:
    ~IDirectDrawSurface7() = default;
};
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

struct IDirectDraw7 : IUnknown {
    virtual HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                  IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC2 description, LPDIRECTDRAWSURFACE7* surface,
                                  IUnknown* outer) = 0;
    // On the platform this comes before CreateSurface, which otherwise fails with
    // DDERR_NOCOOPERATIVELEVELSET.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                   DWORD flags) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
    virtual HRESULT GetMonitorFrequency(DWORD* frequency) = 0;

protected:
    ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

extern const IID IID_IDirectDraw7;

// Called once for each device found. On the platform a null guid stands for the primary display
// driver.
typedef BOOL(WINAPI* LPDDENUMCALLBACKEXA)(GUID* guid, LPSTR driverDescription, LPSTR driverName,
                                          LPVOID context, HMONITOR monitor);

HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);
// The result comes back through an untyped pointer, so the caller casts the address of its
// LPDIRECTDRAW7. The platform accepts no iid but IID_IDirectDraw7.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer);

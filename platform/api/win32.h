// The part of Win32 (USER32, KERNEL32, WINMM) that Marevo calls, declared
// under the platform's own names and values for hosts that have no Win32.
// Only what the saver uses is here; nothing more is promised.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits, like LONG and ULONG below: a plain long has 64 bits on many hosts, which would
// change struct sizes and the point where arithmetic wraps.
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef unsigned int UINT;
typedef std::int32_t HRESULT;
// As wide as a pointer, so that a message parameter can carry a handle or an address.
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;

#define TRUE 1
#define FALSE 0

// Handles are distinct opaque pointer types, as with the platform's STRICT.
#define MAREVO_DECLARE_HANDLE(name) \
    struct name##__ {               \
        int unused;                 \
    };                              \
    typedef struct name##__* name
MAREVO_DECLARE_HANDLE(HWND);
MAREVO_DECLARE_HANDLE(HINSTANCE);
MAREVO_DECLARE_HANDLE(HICON);
MAREVO_DECLARE_HANDLE(HBRUSH);
MAREVO_DECLARE_HANDLE(HMENU);
MAREVO_DECLARE_HANDLE(HRSRC);
MAREVO_DECLARE_HANDLE(HMONITOR);
#undef MAREVO_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
// The same type as HICON, so the compiler does not tell the two apart; HMODULE and HINSTANCE are
// paired in the same way.
typedef HICON HCURSOR;
typedef void* HGLOBAL;

// Each half is cut to 16 bits before joining, so a negative low value cannot spill into the high
// half. MAKELONG(640, 480) is 0x01E00280.
#define MAKELONG(low, high)                              \
    ((LONG)(((WORD)(((std::uintptr_t)(low)) & 0xffff)) | \
            ((DWORD)((WORD)(((std::uintptr_t)(high)) & 0xffff))) << 16))
// Going through DWORD keeps the upper half of a 64-bit LPARAM zero: MAKELPARAM(0, 0x8000) is
// 0x80000000, not sign-extended.
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)MAKELONG(low, high))
#define MAKEWPARAM(low, high) ((WPARAM)(DWORD)MAKELONG(low, high))
// The result is unsigned: a packed coordinate of -1 reads as 65535 until it is cast to a signed
// 16-bit type.
#define LOWORD(l) ((WORD)(((std::uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((std::uintptr_t)(l)) >> 16) & 0xffff))

// Resources
#define MAKEINTRESOURCEA(i) ((LPSTR)((std::uintptr_t)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// The number 10 carried as a pointer value. Such a name is an id and must not be dereferenced.
#define RT_RCDATA MAKEINTRESOURCE(10)

// Window messages
#define WM_DESTROY 0x0002
#define WM_ACTIVATE 0x0006
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SETCURSOR 0x0020
#define WM_DISPLAYCHANGE 0x007E
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A

#define HTCLIENT 1

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_MBUTTON 0x0010

// These arrive in the low word of WM_ACTIVATE's wParam; the high word tells whether the window is
// minimized, so compare LOWORD(wParam), not the whole.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define WS_POPUP 0x80000000u

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

// wShowWindow in STARTUPINFOA holds a value only where dwFlags has this bit.
#define STARTF_USESHOWWINDOW 0x00000001
#define MB_OK 0x00000000
#define IDOK 1

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};

// On the platform right and bottom lie just outside the rectangle, so the width is right - left
// with no 1 added.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// The fields add up to 4 + 2 + 2 + 8 = 16 bytes without padding, so two ids can be compared as raw
// bytes.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;

// KERNEL32
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
void WINAPI GetStartupInfoA(STARTUPINFOA* startupInfo);
// First step to a resource's bytes: the HRSRC goes to LoadResource, whose result goes to
// LockResource for the pointer. SizeofResource takes the HRSRC too, not the loaded handle.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL resourceData);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
void WINAPI Sleep(DWORD milliseconds);

// USER32
WORD WINAPI RegisterClassA(const WNDCLASSA* windowClass);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI UpdateWindow(HWND window);
BOOL WINAPI DestroyWindow(HWND window);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI GetSystemMetrics(int index);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Returns at once, with zero when no message is waiting. With PM_NOREMOVE the message stays queued
// and will be seen again.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message. Despite the BOOL, the platform has three results: 0 for WM_QUIT, -1 for an
// error and nonzero otherwise, so a bare truth test takes an error for a message.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
// On the platform, messages that an earlier peek has already seen do not end the wait, so empty
// the queue before calling this.
BOOL WINAPI WaitMessage();
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Only asks for the end: the message loop goes on until it takes out WM_QUIT, whose wParam is the
// exit code.
void WINAPI PostQuitMessage(int exitCode);

// WINMM
DWORD WINAPI timeGetTime();

// The program's entry point, which the platform calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);

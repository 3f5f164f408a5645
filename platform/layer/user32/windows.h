// The layer's windows and window classes, and synchronous delivery of
// messages to window procedures.
#pragma once

#include "platform/api/win32.h"
#include "platform/host/layer_control.h"

#include <string>
#include <vector>

namespace platform::user32 {

struct Window {
    HWND handle = nullptr;
    std::string className;
    std::string title;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    bool visible = false;
    bool destroyed = false;
    bool needsPaint = false;
    bool deviceWindow = false;
    int display = -1;
};

// A live (not destroyed) window, or null for null, unknown, stale or
// destroyed handles.
Window* findWindow(HWND handle);

struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HINSTANCE instance = nullptr;
    WORD atom = 0;
};
const WindowClass* findClass(LPCSTR nameOrAtom);
WORD addClass(const WNDCLASSA& windowClass);  // 0 when the name is taken

Window& addWindow(Window window);  // assigns the handle

// Device windows: visible popups that DirectDraw owns, covering a display.
HWND createDeviceWindow(int display, RECT rect);

// Calls the window's procedure at once; 0 for a window that is gone.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends to every live top-level window, oldest first.
void broadcast(UINT message, WPARAM wParam, LPARAM lParam);

// Marks the window destroyed after sending WM_DESTROY; its handle turns
// invalid. Deactivates it first when it had input.
void destroyWindow(HWND window);

// The most recently shown visible window that is still alive.
HWND lastShownWindow();
void noteShown(HWND window);

std::vector<WindowInfo> describeWindows();
int liveWindowCount();
void resetWindows();

}  // namespace platform::user32

// Window classes and windows: registration, creation, showing (with the
// activation it brings), painting, destruction and default processing.
#include "platform/layer/common/names.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/user32/activation.h"
#include "platform/layer/user32/windows.h"

using namespace platform;

namespace {

// Decides by command alone; ShowWindow also asks the host and skips a window that is already
// active.
bool showCommandActivates(int command) {
    // SW_SHOWNOACTIVATE (4), SW_SHOWMINNOACTIVE (7) and SW_SHOWNA (8)
    // show without activating; minimizing (2, 6) does not activate either.
    return command == SW_SHOWNORMAL || command == 3 || command == SW_SHOW || command == 9 ||
           command == SW_SHOWDEFAULT;
}

}  // namespace

WORD WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    // The trace entry is built step by step because windowClass may be null, and its fields can be
    // read only after that check.
    Call call{.name = "RegisterClassA"};
    if (windowClass) {
        call.text = nameText(windowClass->lpszClassName);
        call.flags = windowClass->style;
    }
    trace::TracedCall traced(std::move(call));
    if (traced.refused()) return traced.value(WORD{0});
    if (!windowClass) return traced.value(WORD{0});
    // The result is the new class's atom, or 0 when addClass() turns the class down, for instance
    // because the name is taken.
    return traced.value(user32::addClass(*windowClass));
}

// Creation sends no message to the window procedure, and neither the menu nor the creation
// parameter is used. The parent only has to be a live window if given; it is not stored.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU, HINSTANCE instance,
                            LPVOID) {
    trace::TracedCall traced({.name = "CreateWindowExA",
                              .flags = style,
                              .caps = exStyle,
                              .width = static_cast<DWORD>(width),
                              .height = static_cast<DWORD>(height),
                              .rect = RECT{x, y, x + width, y + height},
                              .text = nameText(className),
                              .caption = windowName ? windowName : ""});
    if (traced.refused()) return traced.value(HWND{nullptr});
    // Without a desktop there is nothing to put a window on.
    if (ddraw::displayCount() == 0) return traced.value(HWND{nullptr});
    // className may be a name or the atom that RegisterClassA returned.
    const user32::WindowClass* windowClass = user32::findClass(className);
    if (!windowClass || (parent && !user32::findWindow(parent)) || width < 0 || height < 0)
        return traced.value(HWND{nullptr});
    user32::Window window;
    window.className = windowClass->name;
    window.title = windowName ? windowName : "";
    // Copied from the class, so sending a message needs no class lookup.
    window.procedure = windowClass->procedure;
    window.style = style;
    // Right and bottom are one past the window: x = 100 with a width of 640 gives a right edge of
    // 740. No frame is taken off, so client coordinates count from this rectangle's corner.
    window.rect = RECT{x, y, x + width, y + height};
    window.instance = instance;
    return traced.value(user32::addWindow(std::move(window)).handle);
}

BOOL WINAPI ShowWindow(HWND handle, int showCommand) {
    trace::TracedCall traced(
        {.name = "ShowWindow", .flags = static_cast<DWORD>(showCommand), .window = handle});
    if (traced.refused()) return traced.value(FALSE);
    user32::Window* window = user32::findWindow(handle);
    if (!window) return traced.value(FALSE);
    // Read before anything changes, because the return value tells whether the window was visible
    // before, not whether the call worked.
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        // Hidden before activation is taken away, so while the procedure handles WA_INACTIVE the
        // window no longer counts as a target for input.
        window->visible = false;
        if (activeWindow() == handle) user32::loseActivation();
        return traced.value(wasVisible);
    }
    // Only the step from hidden to visible asks for a repaint; showing a visible window again does
    // not.
    if (!window->visible) window->needsPaint = true;
    window->visible = true;
    // Done for a window that was already visible too, which makes it the latest shown and so first
    // in line for input while no window is active.
    user32::noteShown(handle);
    // Leaving out the window that is already active spares it a second WM_ACTIVATE. The procedure
    // runs inside this call and may change or destroy the window, so its pointer is not used
    // afterwards.
    if (showCommandActivates(showCommand) && host().showActivates() && activeWindow() != handle)
        user32::activateWindow(handle, WA_ACTIVE);
    return traced.value(wasVisible);
}

BOOL WINAPI UpdateWindow(HWND handle) {
    trace::TracedCall traced({.name = "UpdateWindow", .window = handle});
    if (traced.refused()) return traced.value(FALSE);
    user32::Window* window = user32::findWindow(handle);
    if (!window) return traced.value(FALSE);
    // WM_PAINT goes straight to the procedure, past the queue, and only when a repaint is due.
    if (window->visible && window->needsPaint) user32::sendMessage(handle, WM_PAINT, 0, 0);
    return traced.value(TRUE);
}

BOOL WINAPI DestroyWindow(HWND handle) {
    trace::TracedCall traced({.name = "DestroyWindow", .window = handle});
    if (traced.refused()) return traced.value(FALSE);
    // A window that is already destroyed is not found, so a second call returns FALSE and sends no
    // second WM_DESTROY.
    if (!user32::findWindow(handle)) return traced.value(FALSE);
    user32::destroyWindow(handle);
    return traced.value(TRUE);
}

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    trace::TracedCall traced({.name = "DefWindowProcA",
                              .window = handle,
                              .message = message,
                              .wParam = wParam,
                              .lParam = lParam});
    user32::Window* window = user32::findWindow(handle);
    if (!window) return traced.value(LRESULT{0});
    // This sends WM_DESTROY to the same procedure, which may well call back into this function
    // before the line finishes. The window's record is only marked destroyed, not freed.
    if (message == WM_CLOSE) DestroyWindow(handle);
    if (message == WM_PAINT) window->needsPaint = false;  // painting validates the window
    return traced.value(LRESULT{0});
}

int WINAPI GetSystemMetrics(int index) {
    trace::TracedCall traced({.name = "GetSystemMetrics", .flags = static_cast<DWORD>(index)});
    // Checked first because display 0 can be asked for its mode only when there is a display.
    if (ddraw::displayCount() == 0) return traced.value(0);
    // Asked anew on each call, so the size follows a mode change.
    const DisplayMode mode = ddraw::currentMode(0);
    if (index == SM_CXSCREEN) return traced.value(static_cast<int>(mode.width));
    if (index == SM_CYSCREEN) return traced.value(static_cast<int>(mode.height));
    return traced.value(0);
}

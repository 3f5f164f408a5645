/*
 * Keeps the registered classes and the windows, and delivers messages to window procedures. A
 * destroyed window stays in the map with a flag set: findWindow() no longer returns it, but
 * describeWindows() still lists it. Procedures can create or destroy windows while they run, so
 * code that sends messages works with handles and looks the window up again afterwards. A separate
 * list holds the order in which windows were shown, from which the input target is chosen.
 */
#include "platform/layer/user32/windows.h"

#include "platform/layer/common/names.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/user32/activation.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace platform::user32 {
namespace {

// Handles are never reused, not even across a reset, so a handle kept from
// an earlier run can never name a window of the current one.
std::uintptr_t nextHandle = 0x10000;
// A map keeps its elements in place when others are added, so a Window pointer stays valid until
// resetWindows() clears it.
std::map<std::uintptr_t, Window> windows;  // ordered by creation
std::vector<WindowClass> classes;
WORD nextAtom = 0xC000;
std::vector<HWND> shownOrder;

std::uintptr_t key(HWND handle) { return reinterpret_cast<std::uintptr_t>(handle); }

LRESULT WINAPI deviceWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

Window* findWindow(HWND handle) {
    auto found = windows.find(key(handle));
    if (found == windows.end() || found->second.destroyed) return nullptr;
    return &found->second;
}

const WindowClass* findClass(LPCSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    for (const WindowClass& windowClass : classes) {
        if (isAtom(nameOrAtom) ? windowClass.atom == reinterpret_cast<std::uintptr_t>(nameOrAtom)
                               : windowClass.name == nameOrAtom)
            return &windowClass;
    }
    return nullptr;
}

WORD addClass(const WNDCLASSA& windowClass) {
    // A class needs a text name, not an atom, and a procedure, and the name must be new. Otherwise
    // the result is 0, which is never a valid atom.
    if (!windowClass.lpszClassName || isAtom(windowClass.lpszClassName) ||
        !windowClass.lpfnWndProc || findClass(windowClass.lpszClassName))
        return 0;
    classes.push_back(WindowClass{windowClass.lpszClassName, windowClass.lpfnWndProc,
                                  windowClass.style, windowClass.hInstance, nextAtom});
    // Returns the atom just stored and then moves on: the first class gets 0xC000, the second
    // 0xC001.
    return nextAtom++;
}

Window& addWindow(Window window) {
    window.handle = reinterpret_cast<HWND>(nextHandle);
    // Handles run 0x10000, 0x10010, 0x10020 and so on.
    nextHandle += 0x10;
    return windows[key(window.handle)] = std::move(window);
}

// The window is visible from the start but is not entered in the shown order, and its deviceWindow
// flag keeps it from being chosen as the last shown window.
HWND createDeviceWindow(int display, RECT rect) {
    Window window;
    window.className = "DirectDrawDeviceWnd";
    window.title = "DirectDrawDeviceWnd";
    window.procedure = deviceWindowProcedure;
    window.style = WS_POPUP;
    window.rect = rect;
    window.visible = true;
    window.deviceWindow = true;
    window.display = display;
    return addWindow(std::move(window)).handle;
}

LRESULT sendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = findWindow(handle);
    if (!window) return 0;
    // Read before the call, since the procedure may destroy its own window; the window pointer is
    // not used after that.
    WNDPROC procedure = window->procedure;
    trace::TracedCall traced({.name = "WindowProc",
                              .object = ObjectKind::window,
                              .window = handle,
                              .message = message,
                              .wParam = wParam,
                              .lParam = lParam});
    return traced.value(procedure(handle, message, wParam, lParam));
}

void broadcast(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handles are collected first because a procedure may add windows to the map during the loop.
    // A window created meanwhile does not get the message, and one destroyed meanwhile is skipped
    // by sendMessage().
    std::vector<HWND> targets;
    for (const auto& [id, window] : windows)
        if (!window.destroyed) targets.push_back(window.handle);
    for (HWND target : targets) sendMessage(target, message, wParam, lParam);
}

void destroyWindow(HWND handle) {
    // Activation goes first, while the window can still be found, so it hears WA_INACTIVE and then
    // WM_DESTROY. Marking it destroyed earlier would stop both messages.
    if (activeWindow() == handle) loseActivation();
    sendMessage(handle, WM_DESTROY, 0, 0);
    // Looked up again because the procedure may have destroyed the window itself while handling
    // the messages.
    if (Window* window = findWindow(handle)) {
        window->destroyed = true;
        window->visible = false;
    }
}

HWND lastShownWindow() {
    // Goes from the newest entry back: if A, B and C were shown in turn and C is now hidden, the
    // result is B.
    for (auto it = shownOrder.rbegin(); it != shownOrder.rend(); ++it) {
        Window* window = findWindow(*it);
        if (window && window->visible && !window->deviceWindow) return *it;
    }
    return nullptr;
}

void noteShown(HWND handle) {
    // Removing the old entry keeps each handle in the list once: after A and B, showing A again
    // gives B, A.
    shownOrder.erase(std::remove(shownOrder.begin(), shownOrder.end(), handle), shownOrder.end());
    shownOrder.push_back(handle);
}

std::vector<WindowInfo> describeWindows() {
    std::vector<WindowInfo> result;
    for (const auto& [id, window] : windows)
        result.push_back(WindowInfo{window.handle, window.className, window.title, window.style,
                                    window.rect, window.visible, window.destroyed,
                                    window.deviceWindow, window.display});
    return result;
}

int liveWindowCount() {
    return static_cast<int>(std::count_if(
        windows.begin(), windows.end(), [](const auto& entry) { return !entry.second.destroyed; }));
}

// The active window is kept elsewhere; its handle is dropped on the next activeWindow() call, as
// it can no longer be found.
void resetWindows() {
    windows.clear();
    classes.clear();
    shownOrder.clear();
    nextAtom = 0xC000;
}

}  // namespace platform::user32

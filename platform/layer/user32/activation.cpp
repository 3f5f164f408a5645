/*
 * Keeps the handle of the one active window and, on a change, tells first the window procedure and
 * then the DirectDraw layer, the loser before the winner.
 */
#include "platform/layer/user32/activation.h"

#include "platform/host/layer_control.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/user32/windows.h"

namespace platform {
namespace {
HWND active = nullptr;
}  // namespace

HWND activeWindow() {
    // A destroyed window is dropped here, on the next question, so callers get a live handle or
    // null.
    if (active && !user32::findWindow(active)) active = nullptr;
    return active;
}

namespace user32 {

void activateWindow(HWND window, WORD state) {
    if (!findWindow(window)) return;
    HWND previous = activeWindow();
    if (previous && previous != window) {
        // Cleared before the message goes out, so a procedure that asks for the active window
        // while handling WA_INACTIVE finds none.
        active = nullptr;
        sendMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                    reinterpret_cast<LPARAM>(window));
        ddraw::focusChanged(previous, false);
    }
    active = window;
    // lParam names the window that lost activation, or null when this window was already active.
    sendMessage(window, WM_ACTIVATE, MAKEWPARAM(state, 0),
                reinterpret_cast<LPARAM>(previous == window ? nullptr : previous));
    ddraw::focusChanged(window, true);
}

void loseActivation() {
    HWND previous = activeWindow();
    if (!previous) return;
    active = nullptr;
    sendMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    ddraw::focusChanged(previous, false);
}

void resetActivation() { active = nullptr; }

}  // namespace user32
}  // namespace platform

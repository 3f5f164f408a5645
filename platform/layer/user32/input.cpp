// Outside input turned into the messages the platform gives the window
// that has input.
#include "platform/host/input.h"

#include "platform/host/layer_control.h"
#include "platform/layer/user32/activation.h"
#include "platform/layer/user32/input_messages.h"
#include "platform/layer/user32/message_queue.h"
#include "platform/layer/user32/pointer.h"
#include "platform/layer/user32/windows.h"

namespace platform::user32 {
namespace {

constexpr WPARAM VK_F10_KEY = 0x79;

// Until a window has been activated, input goes to the most recently shown window that is still
// visible. With neither, the result is null and callers drop the input.
HWND inputWindow() {
    HWND active = activeWindow();
    return active ? active : lastShownWindow();
}

// The handle must name a live window, as the lookup is not checked here. With the pointer at (150,
// 120) and the window's corner at (100, 50), the result is (50, 70).
LPARAM clientPosition(HWND handle) {
    Window* window = findWindow(handle);
    POINT position = pointerPosition();
    return MAKELPARAM(position.x - window->rect.left, position.y - window->rect.top);
}

void moveTo(HWND target) {
    // Sent, not posted, so the procedure runs right now and may destroy the window. That is why
    // the window is looked up again before the move is posted.
    sendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Every reported move is a message of its own; moves are not merged.
    if (findWindow(target)) post(target, WM_MOUSEMOVE, heldButtons(), clientPosition(target));
}

}  // namespace

void reportPointerInPlace() {
    if (HWND target = inputWindow()) moveTo(target);
}

}  // namespace platform::user32

namespace platform::input {
namespace {

std::uint64_t taken = 0;

}  // namespace

using namespace user32;

std::uint64_t eventsTaken() { return taken; }

void keyDown(WPARAM virtualKey) {
    ++taken;
    if (HWND target = inputWindow()) post(target, WM_KEYDOWN, virtualKey, 1);
}

void systemKeyDown(WPARAM virtualKey) {
    ++taken;
    // Bit 29 says Alt is held; F10 alone is a system key without it.
    const LPARAM flags = virtualKey == VK_F10_KEY ? 1 : (1 | (LPARAM{1} << 29));
    if (HWND target = inputWindow()) post(target, WM_SYSKEYDOWN, virtualKey, flags);
}

void mouseMove(int x, int y) {
    ++taken;
    HWND target = inputWindow();
    if (!target) return;
    const RECT rect = findWindow(target)->rect;
    setPointerPosition(POINT{rect.left + x, rect.top + y});
    moveTo(target);
}

void mouseButton(MouseButton button, bool pressed) {
    ++taken;
    HWND target = inputWindow();
    if (!target) return;
    static constexpr UINT downMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr WPARAM keys[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    const int index = static_cast<int>(button);
    const UINT message = downMessages[index] + (pressed ? 0 : 1);
    setButtonHeld(keys[index], pressed);
    sendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(HTCLIENT, message));
    if (findWindow(target)) post(target, message, heldButtons(), clientPosition(target));
}

void mouseWheel(int delta) {
    ++taken;
    HWND target = inputWindow();
    if (!target) return;
    const POINT position = pointerPosition();  // wheel messages carry screen coordinates
    post(target, WM_MOUSEWHEEL, MAKEWPARAM(heldButtons(), static_cast<short>(delta)),
         MAKELPARAM(position.x, position.y));
}

void activate(WORD state) {
    ++taken;
    if (HWND target = inputWindow()) {
        activateWindow(target, state);
        noteArrival();
    }
}

void deactivate() {
    ++taken;
    loseActivation();
    noteArrival();
}

void closeRequest() {
    ++taken;
    if (HWND target = inputWindow()) post(target, WM_CLOSE, 0, 0);
}

}  // namespace platform::input

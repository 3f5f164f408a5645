/*
 * Creates the saver's window and turns input into its end. A key press, or a mouse position other
 * than the first one seen, posts WM_DESTROY; when the main loop dispatches it, the procedure
 * releases the devices and posts the quit message that ends the loop. Activation messages set
 * isActive, which tells the loop whether to draw. Every message goes on to DefWindowProcA as well.
 */
#include "shell/saver_window.h"

#include "display/device_set.h"
#include "marevo_version.h"
#include "shell/main_loop.h"

HWND saverWindow = nullptr;
const char saverTitle[] = MAREVO_TITLE;
std::int32_t mouseMoveCount = 0;
POINT mouseOrigin = {0, 0};

void resetSaverWindow() {
    saverWindow = nullptr;
    mouseMoveCount = 0;
    mouseOrigin = POINT{0, 0};
}

namespace {

// Posted, not handled here: the main loop dispatches it between frames,
// so the devices are never released in the middle of one.
void requestExit(HWND hwnd) { PostMessageA(hwnd, WM_DESTROY, 0, 0); }

void applyMouseRule(HWND hwnd, LPARAM lParam) {
    // The halves are signed: left of the primary screen 0xFFFF means -1, not 65535.
    const LONG x = static_cast<std::int16_t>(LOWORD(lParam));
    const LONG y = static_cast<std::int16_t>(HIWORD(lParam));
    // The first report only sets the origin, as one can arrive without any movement. After 300,200
    // a repeat of 300,200 is ignored, and 301,200 ends the saver.
    if (mouseMoveCount < 1) {
        ++mouseMoveCount;
        mouseOrigin.x = x;
        mouseOrigin.y = y;
        return;
    }
    if (x != mouseOrigin.x || y != mouseOrigin.y) requestExit(hwnd);
}

}  // namespace

bool createSaverWindow(HINSTANCE instance, int showCommand) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = saverWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = saverTitle;
    // A failed registration shows up as a failed creation.
    RegisterClassA(&windowClass);

    // The procedure already runs during this call, while saverWindow is still null, so it works
    // with its own hwnd.
    saverWindow =
        CreateWindowExA(0, saverTitle, saverTitle, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (saverWindow == nullptr) return false;
    ShowWindow(saverWindow, showCommand);
    UpdateWindow(saverWindow);
    return true;
}

LRESULT CALLBACK saverWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            releaseDevices();
            PostQuitMessage(0);
            break;
        case WM_ACTIVATE:
            // The low word is 0 when deactivated and 1 or 2 when activated; the high word holds
            // the minimized state and must stay out.
            isActive = LOWORD(wParam);
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            requestExit(hwnd);
            break;
        case WM_MOUSEMOVE:
            applyMouseRule(hwnd, lParam);
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void discardPendingMouseMove() {
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
}

// The program's side of the message queue: looking, retrieving, waiting,
// posting and dispatching.
#include "platform/host/host.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/user32/message_queue.h"
#include "platform/layer/user32/windows.h"

using namespace platform;

namespace {

bool validFilter(HWND window) {
    return !window || window == reinterpret_cast<HWND>(-1) || user32::findWindow(window);
}

}  // namespace

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    Call call;
    call.name = "PeekMessageA";
    call.window = window;
    call.message = filterMin;
    call.messageMax = filterMax;
    call.flags = removeFlags;
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return traced.value(FALSE);
    if (!msg || !validFilter(window)) return traced.value(FALSE);
    host().pollInput();
    if (!user32::take(*msg, window, filterMin, filterMax, removeFlags & PM_REMOVE))
        return traced.value(FALSE);
    traced.call().retrieved = msg->message;
    traced.call().wParam = msg->wParam;
    traced.call().lParam = msg->lParam;
    return traced.value(TRUE);
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    Call call;
    call.name = "GetMessageA";
    call.window = window;
    call.message = filterMin;
    call.messageMax = filterMax;
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return traced.value(BOOL{-1});
    if (!msg || !validFilter(window)) return traced.value(BOOL{-1});
    host().pollInput();
    while (!user32::take(*msg, window, filterMin, filterMax, true)) host().waitForInput();
    traced.call().retrieved = msg->message;
    traced.call().wParam = msg->wParam;
    traced.call().lParam = msg->lParam;
    return traced.value(msg->message == WM_QUIT ? FALSE : TRUE);
}

BOOL WINAPI WaitMessage() {
    Call call;
    call.name = "WaitMessage";
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return traced.value(FALSE);
    host().pollInput();
    // Only a message that arrived since the queue was last looked at counts.
    while (user32::arrivals() == user32::arrivalsSeen()) host().waitForInput();
    return traced.value(TRUE);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Call call;
    call.name = "PostMessageA";
    call.window = window;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return traced.value(FALSE);
    if (window && !user32::findWindow(window)) return traced.value(FALSE);
    user32::post(window, message, wParam, lParam);
    return traced.value(TRUE);
}

void WINAPI PostQuitMessage(int exitCode) {
    Call call;
    call.name = "PostQuitMessage";
    call.wParam = static_cast<WPARAM>(exitCode);
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return;
    user32::postQuit(exitCode);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    Call call;
    call.name = "TranslateMessage";
    if (msg) {
        call.window = msg->hwnd;
        call.message = msg->message;
        call.wParam = msg->wParam;
    }
    trace::TracedCall traced(std::move(call));
    // Key messages count as translated; no character messages are made.
    const bool key = msg && msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP;
    return traced.value(key ? TRUE : FALSE);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    Call call;
    call.name = "DispatchMessageA";
    if (msg) {
        call.window = msg->hwnd;
        call.message = msg->message;
        call.wParam = msg->wParam;
        call.lParam = msg->lParam;
    }
    trace::TracedCall traced(std::move(call));
    if (!msg || !msg->hwnd) return traced.value(LRESULT{0});
    return traced.value(user32::sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam));
}

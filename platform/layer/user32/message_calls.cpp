// The program's side of the message queue: looking, retrieving, waiting,
// posting and dispatching.
#include "platform/host/host.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/user32/message_queue.h"
#include "platform/layer/user32/windows.h"

using namespace platform;

namespace {

// A handle that is neither null nor -1 must name a live window; a destroyed one fails, and the
// calls below then return their error value without touching the queue.
bool validFilter(HWND window) {
    return !window || window == reinterpret_cast<HWND>(-1) || user32::findWindow(window);
}

// A call that hands a message over: its window, message and wParam.
Call messageCall(const char* name, const MSG* msg) {
    Call call{.name = name};
    if (msg) {
        call.window = msg->hwnd;
        call.message = msg->message;
        call.wParam = msg->wParam;
    }
    return call;
}

}  // namespace

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    trace::TracedCall traced({.name = "PeekMessageA",
                              .flags = removeFlags,
                              .window = window,
                              .message = filterMin,
                              .messageMax = filterMax});
    if (traced.refused()) return traced.value(FALSE);
    if (!msg || !validFilter(window)) return traced.value(FALSE);
    // The host is polled before the queue is searched, so whatever it posts now can be found by
    // this same call.
    host().pollInput();
    // Without PM_REMOVE the message stays queued and the next peek finds it again. Even a search
    // that finds nothing marks all arrivals as seen, which is what WaitMessage goes by.
    if (!user32::take(*msg, window, filterMin, filterMax, removeFlags & PM_REMOVE))
        return traced.value(FALSE);
    traced.call().retrieved = msg->message;
    traced.call().wParam = msg->wParam;
    traced.call().lParam = msg->lParam;
    return traced.value(TRUE);
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    trace::TracedCall traced(
        {.name = "GetMessageA", .window = window, .message = filterMin, .messageMax = filterMax});
    // Errors give -1 because FALSE is reserved for WM_QUIT. A loop that only tests for nonzero
    // therefore keeps running on an error.
    if (traced.refused()) return traced.value(BOOL{-1});
    if (!msg || !validFilter(window)) return traced.value(BOOL{-1});
    // The loop below ends only when a message passes the filters; others that arrive meanwhile
    // stay queued in their order.
    host().pollInput();
    while (!user32::take(*msg, window, filterMin, filterMax, true)) host().waitForInput();
    traced.call().retrieved = msg->message;
    traced.call().wParam = msg->wParam;
    traced.call().lParam = msg->lParam;
    return traced.value(msg->message == WM_QUIT ? FALSE : TRUE);
}

// Takes nothing from the queue. If 5 messages have arrived and all 5 were seen, it waits for a
// sixth, even if some of the 5 are still queued. Since only a look at the queue moves the seen
// count, a second call in a row returns at once.
BOOL WINAPI WaitMessage() {
    trace::TracedCall traced({.name = "WaitMessage"});
    if (traced.refused()) return traced.value(FALSE);
    host().pollInput();
    // Only a message that arrived since the queue was last looked at counts.
    while (user32::arrivals() == user32::arrivalsSeen()) host().waitForInput();
    return traced.value(TRUE);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    trace::TracedCall traced({.name = "PostMessageA",
                              .window = window,
                              .message = message,
                              .wParam = wParam,
                              .lParam = lParam});
    if (traced.refused()) return traced.value(FALSE);
    // A null window is allowed: the message is queued without a window, and DispatchMessageA later
    // ignores it.
    if (window && !user32::findWindow(window)) return traced.value(FALSE);
    user32::post(window, message, wParam, lParam);
    return traced.value(TRUE);
}

void WINAPI PostQuitMessage(int exitCode) {
    trace::TracedCall traced({.name = "PostQuitMessage", .wParam = static_cast<WPARAM>(exitCode)});
    if (traced.refused()) return;
    // This sets a flag instead of queueing a message, so two calls before retrieval give one
    // WM_QUIT with the later exit code.
    user32::postQuit(exitCode);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    trace::TracedCall traced(messageCall("TranslateMessage", msg));
    // Key messages count as translated; no character messages are made.
    const bool key = msg && msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP;
    return traced.value(key ? TRUE : FALSE);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    Call call = messageCall("DispatchMessageA", msg);
    // messageCall() leaves lParam out, so it is added here for the trace.
    if (msg) call.lParam = msg->lParam;
    trace::TracedCall traced(std::move(call));
    if (!msg || !msg->hwnd) return traced.value(LRESULT{0});
    // The window may have been destroyed since the message was posted; sendMessage() then calls no
    // procedure and returns 0.
    return traced.value(user32::sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam));
}

#include "platform/layer/user32/message_queue.h"

#include "platform/host/host.h"
#include "platform/layer/user32/pointer.h"

#include <deque>

namespace platform::user32 {
namespace {

std::deque<MSG> queue;
bool quitPending = false;
int quitCode = 0;
std::uint64_t arrived = 0;
std::uint64_t seen = 0;

// A null window filter takes every message; (HWND)-1 only thread messages
// (no window); any other handle only that window's.
bool passesWindow(HWND messageWindow, HWND window) {
    if (!window) return true;
    if (window == reinterpret_cast<HWND>(-1)) return messageWindow == nullptr;
    return messageWindow == window;
}

bool passes(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!passesWindow(msg.hwnd, window)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

MSG make(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = host().milliseconds();
    msg.pt = pointerPosition();
    return msg;
}

}  // namespace

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue.push_back(make(window, message, wParam, lParam));
    ++arrived;
}

void postQuit(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
    ++arrived;
}

bool take(MSG& msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    seen = arrived;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!passes(*it, window, filterMin, filterMax)) continue;
        msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    // WM_QUIT passes every message range, and comes only once nothing else
    // matches; it is a thread message, so a window filter keeps it back.
    if (quitPending && passesWindow(nullptr, window)) {
        msg = make(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
        if (remove) quitPending = false;
        return true;
    }
    return false;
}

std::uint64_t arrivals() { return arrived; }
void noteArrival() { ++arrived; }
std::uint64_t arrivalsSeen() { return seen; }

void resetQueue() {
    queue.clear();
    quitPending = false;
    quitCode = 0;
    arrived = 0;
    seen = 0;
}

}  // namespace platform::user32

#include "platform/wayland/desktop_hold.h"

#include "platform/desktop/monotonic_clock.h"

#include <algorithm>

namespace platform::wayland {
namespace {

// As long as the X host lets the desktop keep the focus from the saver.
constexpr std::int64_t kLongestLossMs = 1500;

int keyboards = 0;
int focusedKeyboards = 0;
bool everFocused = false;  // a desktop without keyboards never focuses at all
int notFullScreen = 0;
std::int64_t lostSinceMs = -1;  // -1: held

void follow() {
    const bool lost = (everFocused && keyboards > 0 && focusedKeyboards == 0) || notFullScreen > 0;
    if (!lost)
        lostSinceMs = -1;
    else if (lostSinceMs < 0)
        lostSinceMs = desktop::monotonicMilliseconds();
}

}  // namespace

void keyboardAdded() {
    ++keyboards;
    follow();
}

void keyboardRemoved(bool focused) {
    keyboards = std::max(0, keyboards - 1);
    if (focused) focusedKeyboards = std::max(0, focusedKeyboards - 1);
    follow();
}

void keyboardFocusCame() {
    ++focusedKeyboards;
    everFocused = true;
    follow();
}

void keyboardFocusLeft() {
    focusedKeyboards = std::max(0, focusedKeyboards - 1);
    follow();
}

void surfacesNotFullScreen(int count) {
    notFullScreen = count;
    follow();
}

std::int64_t holdLeftMs() {
    if (lostSinceMs < 0) return -1;
    return std::max<std::int64_t>(0,
                                  lostSinceMs + kLongestLossMs - desktop::monotonicMilliseconds());
}

void releaseHold() {
    everFocused = false;
    notFullScreen = 0;
    lostSinceMs = -1;
}

}  // namespace platform::wayland

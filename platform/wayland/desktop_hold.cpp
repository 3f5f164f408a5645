#include "platform/wayland/desktop_hold.h"

#include "platform/desktop/monotonic_clock.h"

#include <algorithm>

namespace platform::wayland {
namespace {

// As long as the X host lets the desktop keep the focus from the saver.
constexpr std::int64_t longestLossMs = 1500;

}  // namespace

void DesktopHold::follow() {
    const bool lost =
        (everFocused_ && keyboards_ > 0 && focusedKeyboards_ == 0) || notFullScreen_ > 0;
    if (!lost)
        lostSinceMs_ = -1;
    else if (lostSinceMs_ < 0)
        lostSinceMs_ = desktop::monotonicMilliseconds();
}

void DesktopHold::keyboardAdded() {
    ++keyboards_;
    follow();
}

void DesktopHold::keyboardRemoved(bool focused) {
    keyboards_ = std::max(0, keyboards_ - 1);
    if (focused) focusedKeyboards_ = std::max(0, focusedKeyboards_ - 1);
    follow();
}

void DesktopHold::keyboardFocusCame() {
    ++focusedKeyboards_;
    everFocused_ = true;
    follow();
}

void DesktopHold::keyboardFocusLeft() {
    focusedKeyboards_ = std::max(0, focusedKeyboards_ - 1);
    follow();
}

void DesktopHold::surfaceLeftFullScreen() {
    ++notFullScreen_;
    follow();
}

void DesktopHold::surfaceBackInFullScreen() {
    notFullScreen_ = std::max(0, notFullScreen_ - 1);
    follow();
}

std::int64_t DesktopHold::leftMs() const {
    if (lostSinceMs_ < 0) return -1;
    return std::max<std::int64_t>(0,
                                  lostSinceMs_ + longestLossMs - desktop::monotonicMilliseconds());
}

void DesktopHold::release() {
    everFocused_ = false;
    notFullScreen_ = 0;
    lostSinceMs_ = -1;
}

}  // namespace platform::wayland

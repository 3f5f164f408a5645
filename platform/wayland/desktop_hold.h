// The saver's hold on a Wayland desktop: its keyboards' focus on one of its
// surfaces, and each surface full screen. Another client given the focus
// (sway then tiles the saver beside it, title bar and all) would leave a
// saver that no key ends: the surfaces ask to be full screen again at once
// (sway then gives the focus back), and where the hold is not back within
// the moment X's saver allows (1.5 s), the saver ends as on input.
#pragma once

#include <cstdint>

namespace platform::wayland {

class DesktopHold {
public:
    // A keyboard of a seat taken up, or let go (unplugged: no loss); the
    // focus of one came to one of our surfaces, or left them.
    void keyboardAdded();
    void keyboardRemoved(bool focused);
    void keyboardFocusCame();
    void keyboardFocusLeft();

    // A surface of ours that was full screen is no longer, or is again.
    void surfaceLeftFullScreen();
    void surfaceBackInFullScreen();

    // Milliseconds left until the saver is to end (-1: the hold is kept);
    // 0 once the moment is over.
    std::int64_t leftMs() const;

    // Forgets a loss (the saver's surfaces are all gone, or it ends).
    void release();

private:
    void follow();

    int keyboards_ = 0;
    int focusedKeyboards_ = 0;
    bool everFocused_ = false;  // a desktop without keyboards never focuses at all
    int notFullScreen_ = 0;
    std::int64_t lostSinceMs_ = -1;  // -1: held
};

}  // namespace platform::wayland

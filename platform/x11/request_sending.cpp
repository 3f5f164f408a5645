#include "platform/x11/request_sending.h"

// Xlib's interface for extensions: the one call that only sends. Kept to this
// file, as the header defines macros of its own.
#include <X11/Xlibint.h>

namespace platform::x11 {

void sendRequests(Display* display) {
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

}  // namespace platform::x11

// The one owner of the process-wide Xlib error handlers. Xlib's own end
// the process through exit() and its atexit handlers, each of which would
// talk to a server that may be gone; ours end at once, with one line on
// stderr and status 2, as every other end of a lost desktop does.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Whether a refused request is taken care of (counted, or expected); a
// check may also end the process itself with a line of its own.
using RefusalCheck = bool (*)(Display* display, const XErrorEvent& error);

// From now on a broken connection ends the process ("lost the connection
// to display ..."), and so does a refused request that `check` (when set)
// does not take ("display ... refused a request (...)").
void endOnXErrors(RefusalCheck check);

// From now on a broken connection ends the process as above. Set before a
// library opens its connections (SDL's start-up takes tens of requests),
// so that a server gone in the meantime ends it as later, not through
// Xlib's own report and exit(1).
void endOnLostConnections();

// While one lives, refusals of the requests it takes (all, or those of one
// request code with one error code) are counted here instead of reaching
// the process's handler. The caller syncs with the server before asking.
class ErrorTrap {
public:
    ErrorTrap();
    ErrorTrap(int errorCode, int requestCode);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    int refusals() const { return refusals_; }
    bool takes(const XErrorEvent& error) const;
    void count() { ++refusals_; }

private:
    int errorCode_ = -1;  // -1: any
    int requestCode_ = -1;
    int refusals_ = 0;
    ErrorTrap* outer_;
    XErrorHandler replaced_ = nullptr;
};

}  // namespace platform::x11

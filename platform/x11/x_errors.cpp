#include "platform/x11/x_errors.h"

#include "platform/desktop/desktop_end.h"

#include <string>

namespace platform::x11 {
namespace {

RefusalCheck processCheck = nullptr;
bool ending = false;  // endOnXErrors was called: our handler stays
ErrorTrap* innermostTrap = nullptr;
XErrorHandler outsideHandler = nullptr;  // Xlib's or SDL's, before ours was set

std::string displayName(Display* display) { return DisplayString(display); }

int connectionBroken(Display* display) {
    desktop::endForLostDesktop("lost the connection to display " + displayName(display));
}

int requestRefused(Display* display, XErrorEvent* error) {
    if (innermostTrap && innermostTrap->takes(*error)) {
        innermostTrap->count();
        return 0;
    }
    if (!ending) return outsideHandler ? outsideHandler(display, error) : 0;
    if (processCheck && processCheck(display, *error)) return 0;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    desktop::endForLostDesktop("display " + displayName(display) + " refused a request (" + text +
                               ", request " + std::to_string(error->request_code) + "." +
                               std::to_string(error->minor_code) + ")");
}

}  // namespace

void endOnXErrors(RefusalCheck check) {
    processCheck = check;
    if (!ending) {
        const XErrorHandler previous = XSetErrorHandler(requestRefused);
        if (previous != requestRefused) outsideHandler = previous;
    }
    ending = true;
    endOnLostConnections();
}

void endOnLostConnections() { XSetIOErrorHandler(connectionBroken); }

ErrorTrap::ErrorTrap() : outer_(innermostTrap) {
    innermostTrap = this;
    const XErrorHandler previous = XSetErrorHandler(requestRefused);
    // A nested trap finds our handler in place and leaves replaced_ null, so its destructor
    // restores nothing and the outer trap keeps working.
    if (previous != requestRefused) replaced_ = outsideHandler = previous;
}

ErrorTrap::ErrorTrap(int errorCode, int requestCode) : ErrorTrap() {
    errorCode_ = errorCode;
    requestCode_ = requestCode;
}

ErrorTrap::~ErrorTrap() {
    innermostTrap = outer_;
    // Before endOnXErrors, whoever handled errors before the trap does again.
    if (replaced_) XSetErrorHandler(replaced_);
}

bool ErrorTrap::takes(const XErrorEvent& error) const {
    return (errorCode_ < 0 || error.error_code == errorCode_) &&
           (requestCode_ < 0 || error.request_code == requestCode_);
}

}  // namespace platform::x11

/*
 * Sends shared image puts one behind and tracks the last one by its request serial. Each put
 * releases the one before it, finishing sends the held one with a completion event, and awaiting
 * blocks until the server has got that far; start must come first.
 */
#include "platform/x11/image_puts.h"

#include "platform/x11/request_sending.h"

#include <X11/extensions/XShm.h>
#include <poll.h>

namespace platform::x11 {

void ImagePuts::start(Display* display, GC gc) {
    display_ = display;
    gc_ = gc;
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
}

void ImagePuts::put(Drawable target, const XImage& image, int x, int y, pixels::Area to) {
    // For puts A, B and C and then finish, A and B go out without an event and only C asks for
    // one.
    if (held_) send(*held_, false);
    // The XImage struct is copied, so the caller's may be a local; its pixels are not, and must
    // stay unchanged until await returns.
    held_ = Put{target, image, x, y, to};
}

void ImagePuts::finish() {
    if (held_) send(*held_, true);
    held_.reset();
    sendRequests(display_);
}

bool ImagePuts::awaiting() const {
    return awaited_ != 0 && LastKnownRequestProcessed(display_) < awaited_;
}

void ImagePuts::send(Put& put, bool askCompletion) {
    if (askCompletion) {
        // Read before XShmPutImage, which takes this serial.
        awaited_ = NextRequest(display_);
        awaitedTarget_ = put.target;
    }
    XShmPutImage(display_, put.target, gc_, &put.image, put.x, put.y, put.to.x, put.to.y,
                 static_cast<unsigned>(put.to.width), static_cast<unsigned>(put.to.height),
                 askCompletion ? True : False);
}

// The event, or the serial passing (an error in the event's place passes it
// too). Events of earlier puts that someone else let pass are dropped.
void ImagePuts::await() {
    if (!awaited_) return;
    auto isCompletion = [](Display*, XEvent* event, XPointer opaque) -> Bool {
        const ImagePuts& puts = *reinterpret_cast<const ImagePuts*>(opaque);
        return event->type == puts.completionType_ &&
               reinterpret_cast<const XShmCompletionEvent*>(event)->drawable == puts.awaitedTarget_;
    };
    XEvent event;
    while (LastKnownRequestProcessed(display_) < awaited_) {
        if (XCheckIfEvent(display_, &event, isCompletion, reinterpret_cast<XPointer>(this))) {
            // Awaiting serial 120, an event of serial 95 belongs to an earlier put and is dropped.
            if (event.xany.serial >= awaited_) break;
            continue;
        }
        // The timeout matters when other code has already read the event: nothing more may arrive,
        // yet the loop must look at the serial again.
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, 100);
    }
    awaited_ = 0;
}

}  // namespace platform::x11

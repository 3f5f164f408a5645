// Puts of a shared image onto the server's drawables, a frame's worth at a
// time, with no round trip: they go out one behind, so that only the
// frame's last asks for a completion event, and the next frame writes the
// segment once the server is done with it. Whatever else reads the
// connection meanwhile (a host's event pump) may take that event: the
// serial of the put it carries has passed then, which is enough.
#pragma once

#include "platform/pixels/area.h"

#include <X11/Xlib.h>

#include <optional>

namespace platform::x11 {

class ImagePuts {
public:
    void start(Display* display, GC gc);

    // Puts the area of `image` from (x, y) at `to` on the drawable.
    void put(Drawable target, const XImage& image, int x, int y, pixels::Area to);

    // Sends the put held back, with its completion event asked for, and
    // everything else the connection holds, without reading it.
    void finish();

    // Returns once the server has read the image of every put finished.
    void await();

    // Whether a finished put has not been seen done yet: the next await
    // then reads the connection, and what else came on it with the event.
    bool awaiting() const;

private:
    struct Put {
        Drawable target;
        XImage image;
        int x;
        int y;
        pixels::Area to;
    };
    void send(Put& put, bool askCompletion);

    Display* display_ = nullptr;
    GC gc_ = nullptr;
    int completionType_ = 0;
    std::optional<Put> held_;
    unsigned long awaited_ = 0;  // the serial of the last put finished; 0 for none
    Drawable awaitedTarget_ = 0;
};

}  // namespace platform::x11

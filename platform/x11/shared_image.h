// Images in memory shared with the X server (MIT-SHM): the server reads
// (or, for a shared pixmap, writes) the pixels without a copy over the
// connection. A server on another machine cannot attach the segment, nor
// can one in another IPC namespace.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace platform::x11 {

// An image of the visual at `depth` in `segment`, `bytesPerPixel` to a pixel;
// null when the server refuses it or its pixels have another size.
XImage* makeSharedImage(Display* display, Visual* visual, int depth, int bytesPerPixel,
                        XShmSegmentInfo& segment, int width, int height, bool serverWrites);

// Lets go of the image and its segment (once the server has too); null after.
void dropSharedImage(Display* display, XShmSegmentInfo& segment, XImage*& image);

}  // namespace platform::x11

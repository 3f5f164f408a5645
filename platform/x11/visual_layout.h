// Which X visual the saver's windows take, and how a visual's pixels hold
// colours. A palettized frame shows exactly on an 8-bit PseudoColor
// visual with a colormap of its own, and on any TrueColor visual as packed
// fields.
#pragma once

#include "platform/pixels/pixel_layout.h"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform::x11 {

using pixels::PixelLayout;

// The id of the visual that shows the frame best on the default screen of
// $DISPLAY: the default visual when it is TrueColor or 8-bit PseudoColor,
// else an 8-bit PseudoColor one, else the deepest TrueColor one; 0 for none.
unsigned long bestWindowVisual();

// How the pixels of a window with the visual at `depth` hold colours, or
// none where they cannot show the frame (with the reason in `why`).
std::optional<PixelLayout> layoutOfVisual(Display* display, const Visual* visual, int depth,
                                          std::string& why);

// The window's layout as above, with its attributes read from the server.
std::optional<PixelLayout> layoutOfWindow(Display* display, Window window, std::string& why);

}  // namespace platform::x11

// Who scales each frame onto the desktop, for every desktop host: the
// display server (the X server through Render, the Wayland compositor
// through its viewporter), this process, or whichever suits the server:
// the server where it draws on a graphics card; where it draws in software,
// scaling the whole frame each time costs it more than copying the changed
// parts of a frame scaled here.
#pragma once

namespace platform::desktop {

// `byServerFromOwnPixmap` scales on the X server from a pixmap of the
// server's own even where it offers pixmaps in shared memory, as it must
// where it does not (no setting names it: it is there for the X
// presenter's tests).
enum class Scaling { suited, byServer, byServerFromOwnPixmap, here };

// The way a setting names (MAREVO_PRESENT): "server" or "surface" (here),
// else (none, or any other text) suited.
Scaling scalingNamed(const char* name);

}  // namespace platform::desktop

// Which X visual SDL's windows take: SDL on its own would pick a DirectColor
// visual where there is one (for gamma ramps) and never a PseudoColor one.
#pragma once

namespace platform::sdl {

// Asks SDL for the visual that shows the frame best (x11::bestWindowVisual).
// A visual the user chose for SDL (SDL_VIDEO_X11_VISUALID) stays.
void chooseWindowVisual();

}  // namespace platform::sdl

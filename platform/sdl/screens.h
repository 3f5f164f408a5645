// The desktop's side of exclusive mode: one borderless SDL window per
// display that a DirectDraw object holds, over its monitor, showing its
// primary frame scaled to fit (sharp pixels, black bars), its indices
// turned into colours by the attached palette; and a window more for each
// monitor added while the program runs, showing display 0's frame.
#pragma once

#include "platform/host/host.h"
#include "platform/desktop/scaling.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform::sdl {

class Screens {
public:
    // Frames on an X desktop scaled the way given.
    explicit Screens(desktop::Scaling scaling);
    ~Screens();
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // The display's window, new; null where it was open already or none
    // could be made (said on stderr).
    SDL_Window* open(int display, const char* title);
    // The mirrors show display 0's frame: they close with it.
    void close(int display);
    void closeAll();

    // Shows what changed in the display's frame; returns whether any frame
    // pixel reached the desktop.
    bool present(int display, const DisplayFrame& frame);

    // Whether the display has a window, which keeps the frame as presented
    // (every present copies what changed, drawn or not) until it closes.
    bool keepsFrame(int display);

    // The rectangle of the display's frame as the window keeps it, into rows
    // `pitch` apart, `pixels` at its top-left.
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch);

    // The window is new, exposed or resized: show everything once more.
    void redraw(Uint32 windowId);

    // Fits the windows to the monitors switched on now: a monitor keeps the
    // window at its corner (resized to it), any other takes a window whose
    // monitor went or a new one that shows display 0's frame; a window left
    // without a monitor covers the first.
    void cover(const std::vector<SDL_Rect>& monitors);

    // The windows' X ids (display 0's first), and their connection: empty
    // and null off X.
    std::vector<unsigned long> xWindows();
    Display* xDisplay();

    // Whether the next frame reads the desktop's connection anyway: a window's
    // last frame is still to be seen done by the X server, and Xlib holds no
    // event that came meanwhile.
    bool nextFrameReadsDesktop();

    // Whether the X resource is one of the windows, or drawing made onto one
    // (both go when the window does).
    bool owns(unsigned long xResource);

    struct Screen;

private:
    template <typename Visit>
    void forEach(Visit visit);
    Screen* screenOf(int display);

    desktop::Scaling scaling_;
    std::vector<Screen> screens_;  // by display
    std::vector<Screen> mirrors_;  // by monitor added
};

}  // namespace platform::sdl

// What the layer needs from the world outside the program: displays, the
// frames they show, input, time and message boxes. The layer owns the
// windows, the message queue and the DirectDraw objects; a host only
// supplies and receives what lies outside them. Input goes the other way,
// through the entry points of platform/host/input.h.
//
// A program has one host, which platform::host() returns: the simulated
// desktop's programs (the tests) link it; the desktop saver makes the host
// that the table of platform/entry/host_table.cpp chooses as it starts, and
// the web page's program the page's.
#pragma once

#include "platform/api/ddraw.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform {

struct DisplayMode {
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 0;
    DWORD refreshRate = 0;  // hertz
};

// What a display shows after a change: the whole primary frame of its
// current mode (one byte per pixel for 8-bit modes), the palette that turns
// indices into colours, and the rectangle whose pixels were just written
// (empty when only the palette changed).
struct DisplayFrame {
    const BYTE* pixels = nullptr;
    LONG pitch = 0;
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 0;
    const PALETTEENTRY* palette = nullptr;  // 256 entries, or null while none is attached
    RECT changed{};
};

class Host {
public:
    // Displays, numbered from 0 (the primary display). The count and each
    // display's desktop mode are fixed for the host's lifetime. No display
    // at all means no desktop: windows cannot be created, the screen
    // measures 0 x 0 and DirectDraw finds no driver.
    virtual int displayCount() = 0;
    virtual DisplayMode desktopMode(int display) = 0;

    // Switches a display to a mode the layer has already validated. False
    // when the display cannot show it; the layer then keeps the old mode.
    virtual bool setDisplayMode(int display, const DisplayMode& mode) = 0;

    // A full-screen window of the layer now covers the display (exclusive
    // mode began) or no longer does (exclusive mode ended).
    virtual void openDeviceWindow(int display) = 0;
    virtual void closeDeviceWindow(int display) = 0;

    // Shows the frame on the display (scaled as the host sees fit).
    virtual void present(int display, const DisplayFrame& frame) = 0;

    // Whether the host keeps the display's frame as presented: from now on
    // until its device window closes or its mode changes, every present
    // copies `frame.changed` out of `frame.pixels` before it returns,
    // whether or not anything is drawn (window hidden, of no size, gone, a
    // draw refused...), and reads no other pixel of `frame.pixels`. The
    // layer may then present a surface's rectangle straight from another
    // surface's memory and read it back later with readFrame.
    virtual bool keepsFrames(int display) = 0;

    // Copies the rectangle of the display's frame as last presented into
    // `pixels`, which points at the rectangle's top-left pixel, rows `pitch`
    // bytes apart. Asked only for rectangles presented while keepsFrames
    // answered true, before the device window closes or the mode changes.
    virtual void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) = 0;

    // Blocks until the display's next vertical blank begins.
    virtual void waitForVerticalBlank(int display) = 0;

    // Delivers pending outside events through platform/host/input.h without
    // waiting. Called whenever the program looks at its queue.
    virtual void pollInput() = 0;

    // Blocks until at least one outside event has been delivered through
    // platform/host/input.h. Called when the program would otherwise wait
    // for a message forever.
    virtual void waitForInput() = 0;

    // Milliseconds on the host's clock; wraps at 2^32.
    virtual DWORD milliseconds() = 0;

    // Blocks for about that many milliseconds of the host's clock.
    virtual void sleep(DWORD milliseconds) = 0;

    // Shows a message box and returns the button that closed it (IDOK...).
    virtual int messageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;

    // Whether the pointer shows over the program's windows (SetCursor).
    virtual void setCursorVisible(bool visible) = 0;

    // Whether showing a window makes it the active window (a desktop that
    // honours the program's request to come to the front).
    virtual bool showActivates() = 0;

    // Whether the primary display switching to a program's mode reports the
    // pointer as moved (a real desktop does: the pointer's place on the new
    // screen is new), which the layer turns into a WM_MOUSEMOVE at the
    // pointer's position. Giving the display back to the desktop, as the
    // program lets go of it, reports nothing.
    virtual bool modeChangeReportsPointer() = 0;

    virtual ~Host() = default;
};

// A desktop host as its factory makes it: the host, or the one line that
// says why there is none and the exit status that ends the program then.
struct MadeHost {
    MadeHost(std::unique_ptr<Host> made) : host(std::move(made)) {}
    MadeHost(std::string why, int status) : problem(std::move(why)), endStatus(status) {}

    std::unique_ptr<Host> host;
    std::string problem;
    int endStatus = 0;
};

// The program's host.
Host& host();

}  // namespace platform

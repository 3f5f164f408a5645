// The one display of a hosted saver: the display's frame scaled to fit the
// host's window (black bars where the aspects differ), drawn by the X server
// through the same presenter as our own windows use.
#pragma once

#include "platform/host/host.h"
#include "platform/pixels/kept_frame.h"
#include "platform/x11/frame_presenter.h"

#include <memory>

namespace platform::hosted {

class HostWindow;

class HostedScreen {
public:
    HostedScreen(HostWindow& window, x11::Scaling scaling);
    ~HostedScreen();
    HostedScreen(const HostedScreen&) = delete;
    HostedScreen& operator=(const HostedScreen&) = delete;

    // Whether the X server can take our frames for this window.
    bool drawable() const { return presenter_ != nullptr; }

    // Shows what changed in the frame; true when frame pixels were shown.
    // What changed is kept whether or not it can be shown (the window gone,
    // the server refusing).
    bool present(const DisplayFrame& frame);

    // The rectangle of the frame as kept, into rows `pitch` apart, `pixels`
    // at its top-left.
    void read(const RECT& area, BYTE* pixels, LONG pitch) const;

    // The X server refused a frame: it could not take our image (a server
    // on another machine, or this process in an IPC namespace of its own,
    // cannot attach our shared memory), or the window is gone.
    bool refused() const { return refused_; }

    // Everything is drawn again with the next frame (the window was
    // exposed or resized).
    void redrawNext() { kept_.markStale(); }

private:
    bool draw(pixels::Area changed, const DisplayFrame* fresh);

    HostWindow& window_;
    std::unique_ptr<x11::FramePresenter> presenter_;
    pixels::KeptFrame kept_;  // the display's frame as the window shows it
    bool refused_ = false;
};

}  // namespace platform::hosted

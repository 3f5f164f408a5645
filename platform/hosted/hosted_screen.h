// The one display of a hosted saver: the display's frame scaled to fit the
// host's window (black bars where the aspects differ), drawn by the X server
// through the same presenter as our own windows use.
#pragma once

#include "platform/host/host.h"
#include "platform/x11/server_scaled_window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::hosted {

class HostWindow;

class HostedScreen {
public:
    explicit HostedScreen(HostWindow& window);
    ~HostedScreen();
    HostedScreen(const HostedScreen&) = delete;
    HostedScreen& operator=(const HostedScreen&) = delete;

    // Whether the X server can take our frames for this window.
    bool drawable() const { return presenter_ != nullptr; }

    // Shows what changed in the frame; true when frame pixels were shown.
    bool present(const DisplayFrame& frame);

    // The X server refused a frame: it could not take our image (a server
    // on another machine, or this process in an IPC namespace of its own,
    // cannot attach our shared memory), or the window is gone.
    bool refused() const { return refused_; }

    // Everything is drawn again with the next frame (the window was
    // exposed or resized).
    void redrawNext() { stale_ = true; }

private:
    bool draw(pixels::Area changed, const DisplayFrame* fresh);

    HostWindow& window_;
    std::unique_ptr<x11::ServerScaledWindow> presenter_;
    DWORD width_ = 0;
    DWORD height_ = 0;
    std::vector<std::uint8_t> indices_;  // what the frame holds where it was written
    pixels::Area shown_;                 // every pixel written so far
    std::array<PALETTEENTRY, 256> palette_{};
    bool hasPalette_ = false;
    bool stale_ = true;
    bool refused_ = false;
};

}  // namespace platform::hosted

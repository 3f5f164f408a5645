// A window that shows one display's frames through the X presenter, with
// the frame kept as presented: what both X hosts (SDL's windows and the
// saver daemon's window) hand their frames to, so that host.h's keepsFrames
// holds in one place. Every present keeps what changed before it returns,
// whether the frame is drawn, left undrawn (no presenter, the window gone)
// or refused by the X server, and reads no other pixel of the layer's frame;
// the frame kept is read back and drawn whole again from here.
#pragma once

#include "platform/host/host.h"
#include "platform/pixels/area.h"
#include "platform/pixels/kept_frame.h"
#include "platform/x11/frame_presenter.h"

#include <memory>

namespace platform::x11 {

class PresentedWindow {
public:
    // What became of a frame on the window.
    enum class Drawn {
        yes,      // the presenter drew it
        no,       // kept only: nothing draws here (no presenter, the window gone, refused before)
        refused,  // the X server refused it: kept, and never drawn through the presenter again
    };

    struct Presented {
        Drawn drawn = Drawn::no;
        pixels::Area changed;  // the frame's changed rectangle, cut to the frame
        // Whether frame pixels reached the window.
        bool shown() const { return drawn == Drawn::yes && !changed.empty(); }
    };

    // Frames drawn by `presenter`; with none, only kept (the owner may draw
    // them itself from kept()).
    PresentedWindow() = default;
    explicit PresentedWindow(std::unique_ptr<FramePresenter> presenter);

    // Keeps what changed in the frame and draws it, the whole window where
    // the kept frame is stale. A frame that is not of 8-bit indices is
    // neither kept nor drawn.
    Presented present(const DisplayFrame& frame);

    // Draws the whole kept frame now (the window is new or exposed).
    Drawn redraw();
    // Draws the whole kept frame with the next present.
    void redrawNext() { kept_.markStale(); }

    // The rectangle of the frame as kept, into rows `pitch` apart, `pixels`
    // at its top-left.
    void read(const RECT& area, BYTE* pixels, LONG pitch) const;

    // The window is gone: frames are kept only from now on, and the
    // presenter sends the X server nothing more.
    void stopDrawing() { stopped_ = true; }

    // Frees the presenter (the owner draws the kept frame itself from now
    // on): its resources go now, not with the window.
    void dropPresenter() { presenter_.reset(); }

    // Whether the X server refused a frame: it could not take our image (a
    // server on another machine, or this process in an IPC namespace of its
    // own, cannot attach our shared memory), or the window is gone.
    bool refused() const { return refused_; }

    // The presenter drawing the frames, or null.
    const FramePresenter* presenter() const { return presenter_.get(); }

    // Whether the presenter still draws: attached, never refused, the window there.
    bool drawing() const { return presenter_ && !refused_ && !stopped_; }

    // The frame as kept, for an owner that draws it itself where the
    // presenter does not.
    pixels::KeptFrame& kept() { return kept_; }
    const pixels::KeptFrame& kept() const { return kept_; }

private:
    // The kept frame's `changed` area (the whole where stale) through the
    // presenter; with `fresh`, the area's new indices come from there and
    // are kept as they are converted.
    Drawn draw(pixels::Area changed, const DisplayFrame* fresh);

    std::unique_ptr<FramePresenter> presenter_;
    pixels::KeptFrame kept_;  // the display's frame as the window shows it
    bool refused_ = false;
    bool stopped_ = false;
};

}  // namespace platform::x11

/*
 * Passes the display's frames to an X presenter and holds a copy in kept_ for reading back. A
 * frame enters through present, which records it in kept_, and draw then hands it to the
 * presenter, whole when kept_ is stale. The window is told which presenter draws on it, so that it
 * can tell expected X errors from faults.
 */
#include "platform/hosted/hosted_screen.h"

#include "platform/hosted/host_window.h"

namespace platform::hosted {
namespace {

using pixels::Area;

}  // namespace

HostedScreen::HostedScreen(HostWindow& window, x11::Scaling scaling)
    : window_(window),
      presenter_(x11::FramePresenter::attach(window.display(), window.window(), scaling)) {
    window_.drawnBy(presenter_.get());
}

HostedScreen::~HostedScreen() {
    // What the presenter frees may already be gone with the window.
    window_.drawnBy(nullptr, true);
    // Freed between the two drawnBy calls: the error handler then no longer asks this presenter
    // about resources, yet still counts refusals as expected.
    presenter_.reset();
    window_.drawnBy(nullptr);
}

bool HostedScreen::present(const DisplayFrame& frame) {
    if (!frame.pixels || frame.bitsPerPixel != 8) return false;
    const Area changed = kept_.take(static_cast<int>(frame.width), static_cast<int>(frame.height),
                                    frame.palette, frame.changed.left, frame.changed.top,
                                    frame.changed.right, frame.changed.bottom);
    if (!presenter_ || window_.gone()) {
        kept_.copy(changed, frame.pixels, frame.pitch);
        return false;
    }
    // A redraw without changes in the frame returns false even when it succeeds, so the host does
    // not count it as a frame shown.
    if (!kept_.stale()) return draw(changed, &frame) && !changed.empty();
    kept_.copy(changed, frame.pixels, frame.pitch);
    return draw(changed, nullptr) && !changed.empty();
}

void HostedScreen::read(const RECT& area, BYTE* pixels, LONG pitch) const {
    kept_.read(area.left, area.top, area.right, area.bottom, pixels, pitch);
}

bool HostedScreen::draw(Area changed, const DisplayFrame* fresh) {
    const bool whole = kept_.stale();
    if (whole) presenter_->usePalette(kept_.palette());
    if (!presenter_->draw(kept_.indices(), kept_.width(), kept_.width(), kept_.height(), changed,
                          kept_.shown(), whole, fresh ? fresh->pixels : nullptr,
                          fresh ? fresh->pitch : 0)) {
        refused_ = true;
        return false;
    }
    kept_.markDrawn();
    return true;
}

}  // namespace platform::hosted

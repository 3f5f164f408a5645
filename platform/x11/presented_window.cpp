#include "platform/x11/presented_window.h"

namespace platform::x11 {

using pixels::Area;

PresentedWindow::PresentedWindow(std::unique_ptr<FramePresenter> presenter)
    : presenter_(std::move(presenter)) {}

PresentedWindow::Presented PresentedWindow::present(const DisplayFrame& frame) {
    if (!frame.pixels || frame.bitsPerPixel != 8) return {};
    Presented presented;
    presented.changed = kept_.take(static_cast<int>(frame.width), static_cast<int>(frame.height),
                                   frame.palette, frame.changed.left, frame.changed.top,
                                   frame.changed.right, frame.changed.bottom);
    // Drawn part by part, the presenter converts only the indices that
    // differ from the kept ones, keeping them as it goes; any other way the
    // frame is kept first.
    if (drawing() && !kept_.stale()) {
        presented.drawn = draw(presented.changed, &frame);
        return presented;
    }
    kept_.copy(presented.changed, frame.pixels, frame.pitch);
    if (drawing()) presented.drawn = draw(presented.changed, nullptr);
    return presented;
}

PresentedWindow::Drawn PresentedWindow::redraw() {
    kept_.markStale();
    return drawing() ? draw({}, nullptr) : Drawn::no;
}

void PresentedWindow::read(const RECT& area, BYTE* pixels, LONG pitch) const {
    kept_.read(area.left, area.top, area.right, area.bottom, pixels, pitch);
}

PresentedWindow::Drawn PresentedWindow::draw(Area changed, const DisplayFrame* fresh) {
    const bool whole = kept_.stale();
    if (whole) presenter_->usePalette(kept_.palette());
    if (!presenter_->draw(kept_.indices(), kept_.width(), kept_.width(), kept_.height(), changed,
                          kept_.shown(), whole, fresh ? fresh->pixels : nullptr,
                          fresh ? fresh->pitch : 0)) {
        refused_ = true;
        // Whatever draws it next draws it whole, from the frame as kept.
        if (fresh) kept_.copy(changed, fresh->pixels, fresh->pitch);
        kept_.markStale();
        return Drawn::refused;
    }
    kept_.markDrawn();
    return Drawn::yes;
}

}  // namespace platform::x11

#include "platform/hosted/hosted_screen.h"

#include "platform/hosted/host_window.h"

#include <algorithm>
#include <cstring>

namespace platform::hosted {
namespace {

using pixels::Area;
using pixels::clip;

}  // namespace

HostedScreen::HostedScreen(HostWindow& window)
    : window_(window),
      presenter_(x11::ServerScaledWindow::attach(window.display(), window.window(),
                                                 x11::scalingFromEnvironment())) {
    window_.drawnBy(presenter_.get());
}

HostedScreen::~HostedScreen() {
    // What the presenter frees may already be gone with the window.
    window_.drawnBy(nullptr, true);
    presenter_.reset();
    window_.drawnBy(nullptr);
}

bool HostedScreen::present(const DisplayFrame& frame) {
    if (!presenter_ || !frame.pixels || frame.bitsPerPixel != 8) return false;
    if (frame.width != width_ || frame.height != height_) {
        width_ = frame.width;
        height_ = frame.height;
        indices_.assign(static_cast<std::size_t>(width_) * height_, 0);
        shown_ = {};
        stale_ = true;
    }
    if (frame.palette) {
        if (!hasPalette_ || std::memcmp(palette_.data(), frame.palette, sizeof palette_) != 0) {
            std::memcpy(palette_.data(), frame.palette, sizeof palette_);
            hasPalette_ = true;
            stale_ = true;
        }
    } else if (hasPalette_) {
        hasPalette_ = false;
        stale_ = true;
    }
    const Area changed = clip(frame.changed.left, frame.changed.top, frame.changed.right,
                              frame.changed.bottom, width_, height_);
    // Pixels written for the first time were black, whatever their index.
    const Area grown = unite(shown_, changed);
    if (grown != shown_) stale_ = true;
    shown_ = grown;
    if (!stale_) return draw(changed, &frame) && !changed.empty();
    for (int y = changed.y; y < changed.y + changed.height; ++y)
        std::memcpy(indices_.data() + static_cast<std::size_t>(y) * width_ + changed.x,
                    frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch + changed.x,
                    static_cast<std::size_t>(changed.width));
    return draw(changed, nullptr) && !changed.empty();
}

bool HostedScreen::draw(Area changed, const DisplayFrame* fresh) {
    const bool whole = stale_;
    if (whole) presenter_->usePalette(hasPalette_ ? palette_.data() : nullptr);
    if (!presenter_->draw(indices_.data(), static_cast<long>(width_), static_cast<int>(width_),
                          static_cast<int>(height_), changed, shown_, whole,
                          fresh ? fresh->pixels : nullptr, fresh ? fresh->pitch : 0)) {
        refused_ = true;
        return false;
    }
    stale_ = false;
    return true;
}

}  // namespace platform::hosted

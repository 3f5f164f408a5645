#include "platform/wayland/display_contents.h"

#include "platform/pixels/changed_parts.h"

namespace platform::wayland {

DisplayContent& DisplayContents::of(int display) {
    if (static_cast<int>(contents_.size()) <= display)
        contents_.resize(static_cast<std::size_t>(display) + 1);
    return contents_[static_cast<std::size_t>(display)];
}

const std::vector<pixels::Area>& DisplayContents::take(int display, const DisplayFrame& frame) {
    DisplayContent& content = of(display);
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    const pixels::Area changed =
        content.kept.take(width, height, frame.palette, frame.changed.left, frame.changed.top,
                          frame.changed.right, frame.changed.bottom);
    if (content.kept.stale()) {
        ++content.generation;
        content.kept.markDrawn();
    }
    bands_.clear();
    if (frame.pitch == width) {
        pixels::keepChangedParts(frame.pixels, width, content.kept.indices(), width, changed,
                                 columns_, bands_);
    } else {
        content.kept.copy(changed, frame.pixels, frame.pitch);
        if (!changed.empty()) bands_.push_back(changed);
    }
    return bands_;
}

void DisplayContents::read(int display, const RECT& area, BYTE* pixels, LONG pitch) const {
    if (display >= 0 && display < static_cast<int>(contents_.size()))
        contents_[static_cast<std::size_t>(display)].kept.read(area.left, area.top, area.right,
                                                               area.bottom, pixels, pitch);
}

}  // namespace platform::wayland

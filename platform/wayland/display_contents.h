// Each display's frame as the layer last presented it, kept apart from the
// surfaces that show it: every present of an 8-bit frame keeps what changed,
// whether or not a surface shows it, and the frame stays when surfaces or
// outputs go (the layer reads it back).
#pragma once

#include "platform/host/host.h"
#include "platform/pixels/area.h"
#include "platform/pixels/changed_columns.h"
#include "platform/pixels/kept_frame.h"

#include <cstdint>
#include <vector>

namespace platform::wayland {

// A display's frame, and how often it became stale: each time, every
// buffer that shows it is drawn anew.
struct DisplayContent {
    pixels::KeptFrame kept;
    std::uint64_t generation = 1;

    int width() const { return kept.width(); }
    int height() const { return kept.height(); }
};

class DisplayContents {
public:
    DisplayContent& of(int display);

    // Keeps the frame presented on the display, and returns what differs
    // from the frame before: the damage the compositor is told of. A frame
    // of another pitch than ours is taken row by row, all of its changed
    // area.
    // The areas stay as they are until the next take.
    const std::vector<pixels::Area>& take(int display, const DisplayFrame& frame);

    // The rectangle of the display's frame as last taken, into rows
    // `pitch` apart, `pixels` at its top-left.
    void read(int display, const RECT& area, BYTE* pixels, LONG pitch) const;

private:
    std::vector<DisplayContent> contents_;
    pixels::ChangedColumns columns_;  // reused band after band
    std::vector<pixels::Area> bands_;  // reused present after present
};

}  // namespace platform::wayland

// The parts of a frame a buffer must be drawn again in to catch up: the
// damage of every frame since it was last drawn, merged once. Each buffer
// is drawn every other frame (the compositor holds the other), so it misses
// the changes of two frames; their damage, told to the compositor anyway,
// covers every pixel that differs, and needs no second look at the frames.
#pragma once

#include "platform/pixels/area.h"

#include <vector>

namespace platform::wayland {

// Areas of the same rows (a band of the damage) that overlap or lie closer
// than `gap` columns become one; an area over the whole frame stands for all.
// Areas of other rows may still overlap: drawn twice, they show the same.
std::vector<pixels::Area> mergeMissedParts(std::vector<pixels::Area> missed, int frameWidth,
                                           int frameHeight, int gap);

}  // namespace platform::wayland

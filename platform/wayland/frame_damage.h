// What a new frame changes against the frame shown before it: the damage a
// compositor is told of, so that it repaints (and a buffer is drawn) only
// there. A frame of the saver 17 ms after the last changes in about half its
// pixels, scattered over all of it, and hardly at all in its dark parts;
// the whole inner rectangle written every frame would have everything
// scaled and repainted each time.
#pragma once

#include "platform/pixels/changed_columns.h"
#include "platform/pixels/frame_scaler.h"

#include <cstdint>
#include <vector>

namespace platform::wayland {

using pixels::Area;

// Bands of this many rows, counted from the frame's top, and runs of
// changed columns closer than the gap joined (about 60 % of the pixels of
// such a frame in some 70 areas, as the X server's shared images are put).
constexpr int kDamageBandRows = 8;
constexpr int kDamageSpanGap = 32;

// Compares the frame's area with `kept` (the frame shown so far, same
// pitch), band by band in groups of eight columns from the area's left,
// copies what differs into `kept`, and returns the parts that differed: per
// band, each run of changed groups as one area of the band's rows.
std::vector<Area> keepChangedParts(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, pixels::ChangedColumns& columns,
                                   int bandRows = kDamageBandRows, int gap = kDamageSpanGap);

// The smallest area that holds them all.
Area boundsOf(const std::vector<Area>& areas);

}  // namespace platform::wayland

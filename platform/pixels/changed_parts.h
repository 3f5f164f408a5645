// What a new frame changes against the frame shown before it, as a few
// areas: what a presenter hands on (the X server's puts, a compositor's
// damage) instead of the whole frame. A frame of the saver 17 ms after the
// last changes in about half its pixels, scattered over all of it, and
// hardly at all in its dark parts.
#pragma once

#include "platform/pixels/area.h"
#include "platform/pixels/changed_columns.h"

#include <cstdint>
#include <vector>

namespace platform::pixels {

// Bands of this many rows, counted from the frame's top, and runs of
// changed columns closer than the gap joined: about 60 % of the pixels of
// such a frame in some 70 areas (each area costs the X server a request or
// the compositor a rectangle, each column a little copying).
constexpr int changedBandRows = 8;
constexpr int changedSpanGap = 32;

// Compares the frame's area with `kept` (the frame shown so far), band by
// band in groups of eight columns from the area's left, copies what differs
// into `kept`, and appends the parts that differed to `parts`: per band,
// each run of changed groups as one area of the band's rows.
void keepChangedParts(const std::uint8_t* frame, long framePitch, std::uint8_t* kept,
                      long keptPitch, Area area, ChangedColumns& columns, std::vector<Area>& parts,
                      int bandRows = changedBandRows, int gap = changedSpanGap);

// The same for a kept frame of the frame's pitch, the parts returned.
std::vector<Area> keepChangedParts(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, ChangedColumns& columns,
                                   int bandRows = changedBandRows, int gap = changedSpanGap);

// The smallest area that holds them all.
Area boundsOf(const std::vector<Area>& areas);

}  // namespace platform::pixels

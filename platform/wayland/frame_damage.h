// What a new frame changes against the frame shown before it: the damage a
// compositor is told of, so that it repaints only that part of the output.
// A frame of the saver changes little in its dark parts; the whole inner
// rectangle written every frame would have the compositor scale and repaint
// nearly the whole output each time.
#pragma once

#include "platform/sdl/frame_scaler.h"

#include <cstdint>
#include <vector>

namespace platform::wayland {

using sdl::Area;

// Bands of rows this many rows high each get one damage rectangle.
constexpr int kDamageBandRows = 16;

// Compares the frame's area with `kept` (the frame shown so far, same
// pitch) row by row, copies what differs into `kept`, and returns, per band
// of `bandRows` rows counted from the frame's top, the columns that
// differed as one area. Bands in which nothing differed are left out.
std::vector<Area> keepChangedBands(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, int bandRows = kDamageBandRows);

// The smallest area that holds them all.
Area boundsOf(const std::vector<Area>& areas);

}  // namespace platform::wayland

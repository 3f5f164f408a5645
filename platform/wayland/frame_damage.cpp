/*
 * Finds which parts of a frame differ from the kept copy, as rectangles one band high at most, and
 * can reduce such a list to its bounds.
 */
#include "platform/wayland/frame_damage.h"

#include <algorithm>

namespace platform::wayland {

std::vector<Area> keepChangedParts(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, pixels::ChangedColumns& columns, int bandRows,
                                   int gap) {
    std::vector<Area> parts;
    if (area.empty() || bandRows <= 0) return parts;
    const int bottom = area.y + area.height;
    // Bands stay aligned to the frame's top and are cut to the area: rows 13 to 22 with bands of 8
    // give parts of rows 13 to 15 and 16 to 22.
    for (int bandTop = area.y - area.y % bandRows; bandTop < bottom; bandTop += bandRows) {
        const int top = std::max(bandTop, area.y);
        const int end = std::min(bandTop + bandRows, bottom);
        columns.start(area.x, area.x + area.width);
        for (int y = top; y < end; ++y) columns.keepRow(frame + y * pitch, kept + y * pitch);
        for (const pixels::Span& span : columns.spans(gap))
            parts.push_back({span.left, top, span.right - span.left, end - top});
    }
    return parts;
}

Area boundsOf(const std::vector<Area>& areas) {
    Area bounds;
    for (const Area& area : areas) bounds = pixels::unite(bounds, area);
    return bounds;
}

}  // namespace platform::wayland

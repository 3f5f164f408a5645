#include "platform/pixels/changed_parts.h"

#include <algorithm>

namespace platform::pixels {

void keepChangedParts(const std::uint8_t* frame, long framePitch, std::uint8_t* kept,
                      long keptPitch, Area area, ChangedColumns& columns, std::vector<Area>& parts,
                      int bandRows, int gap) {
    if (area.empty() || bandRows <= 0) return;
    const int bottom = area.y + area.height;
    for (int bandTop = area.y - area.y % bandRows; bandTop < bottom; bandTop += bandRows) {
        const int top = std::max(bandTop, area.y);
        const int end = std::min(bandTop + bandRows, bottom);
        columns.start(area.x, area.x + area.width);
        for (int y = top; y < end; ++y)
            columns.keepRow(frame + y * framePitch, kept + y * keptPitch);
        for (const Span& span : columns.spans(gap))
            parts.push_back({span.left, top, span.right - span.left, end - top});
    }
}

std::vector<Area> keepChangedParts(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, ChangedColumns& columns, int bandRows, int gap) {
    std::vector<Area> parts;
    keepChangedParts(frame, pitch, kept, pitch, area, columns, parts, bandRows, gap);
    return parts;
}

Area boundsOf(const std::vector<Area>& areas) {
    Area bounds;
    for (const Area& area : areas) bounds = unite(bounds, area);
    return bounds;
}

}  // namespace platform::pixels

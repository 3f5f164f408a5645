#include "platform/wayland/missed_parts.h"

#include <algorithm>

namespace platform::wayland {

std::vector<pixels::Area> mergeMissedParts(std::vector<pixels::Area> missed, int frameWidth,
                                           int frameHeight, int gap) {
    using pixels::Area;
    for (const Area& area : missed)
        if (area.x <= 0 && area.y <= 0 && area.x + area.width >= frameWidth &&
            area.y + area.height >= frameHeight)
            return {area};
    std::erase_if(missed, [](const Area& area) { return area.empty(); });
    std::sort(missed.begin(), missed.end(), [](const Area& a, const Area& b) {
        if (a.y != b.y) return a.y < b.y;
        if (a.height != b.height) return a.height < b.height;
        return a.x < b.x;
    });
    std::size_t count = 0;  // merged in place: the first `count` are the parts
    for (const Area& area : missed) {
        if (count > 0) {
            Area& last = missed[count - 1];
            if (last.y == area.y && last.height == area.height &&
                area.x < last.x + last.width + gap) {
                last.width = std::max(last.x + last.width, area.x + area.width) - last.x;
                continue;
            }
        }
        missed[count++] = area;
    }
    missed.resize(count);
    return missed;
}

}  // namespace platform::wayland

#include "platform/wayland/frame_damage.h"

#include <algorithm>
#include <cstring>

namespace platform::wayland {
namespace {

// The columns left..right - 1 in which the rows differ, compared eight
// bytes at a time; empty (left == right) where they are the same.
std::pair<int, int> differingColumns(const std::uint8_t* a, const std::uint8_t* b, int left,
                                     int right) {
    auto same = [&](int x, int width) {
        return std::memcmp(a + x, b + x, static_cast<std::size_t>(width)) == 0;
    };
    int first = left;
    while (first + 8 <= right && same(first, 8)) first += 8;
    while (first < right && a[first] == b[first]) ++first;
    if (first == right) return {right, right};
    int last = right;
    while (last - 8 >= first && same(last - 8, 8)) last -= 8;
    while (last > first && a[last - 1] == b[last - 1]) --last;
    return {first, last};
}

}  // namespace

std::vector<Area> keepChangedBands(const std::uint8_t* frame, std::uint8_t* kept, long pitch,
                                   Area area, int bandRows) {
    std::vector<Area> bands;
    if (area.empty() || bandRows <= 0) return bands;
    const int bottom = area.y + area.height;
    for (int bandTop = area.y - area.y % bandRows; bandTop < bottom; bandTop += bandRows) {
        const int top = std::max(bandTop, area.y);
        const int end = std::min(bandTop + bandRows, bottom);
        int left = area.x + area.width;
        int right = area.x;
        int firstRow = end;
        int lastRow = top;
        for (int y = top; y < end; ++y) {
            const std::uint8_t* in = frame + y * pitch;
            std::uint8_t* out = kept + y * pitch;
            const auto [from, to] = differingColumns(in, out, area.x, area.x + area.width);
            if (from == to) continue;
            std::memcpy(out + from, in + from, static_cast<std::size_t>(to - from));
            left = std::min(left, from);
            right = std::max(right, to);
            firstRow = std::min(firstRow, y);
            lastRow = y + 1;
        }
        if (right > left) bands.push_back({left, firstRow, right - left, lastRow - firstRow});
    }
    return bands;
}

Area boundsOf(const std::vector<Area>& areas) {
    Area bounds;
    for (const Area& area : areas) bounds = sdl::unite(bounds, area);
    return bounds;
}

}  // namespace platform::wayland

/*
 * Turns palette indices into pixel values, eight at a time, with a scalar tail for the rest. Each
 * dispatching function picks the vector converter or the portable one on its first call and keeps
 * that choice. The changed-row functions rely on out already holding the pixels of the kept
 * indices under the same colours, because groups that match are left unwritten.
 */
#include "platform/sdl/palette_rows.h"

#include <cstring>

namespace platform::sdl {

// Eight indices per load: the table lookups then need no byte loads of
// their own.
void convertRowPortable(const std::uint8_t* __restrict in, int left, int right,
                        const Colours& colours, std::uint32_t* __restrict out) {
    const std::uint32_t* __restrict colour = colours.data();
    int x = left;
    for (; x + 8 <= right; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, in + x, sizeof eight);
        // On a little-endian processor k = 0 takes the lowest byte, which is in[x].
        for (int k = 0; k < 8; ++k) out[x + k] = colour[(eight >> (8 * k)) & 0xFF];
    }
    // With left 3 and right 21, groups start at 3 and 11; this loop takes 19 and 20.
    for (; x < right; ++x) out[x] = colour[in[x]];
}

void convertChangedRowPortable(const std::uint8_t* __restrict in, std::uint8_t* __restrict kept,
                               int left, int right, const Colours& colours,
                               std::uint32_t* __restrict out) {
    const std::uint32_t* __restrict colour = colours.data();
    int x = left;
    for (; x + 8 <= right; x += 8) {
        std::uint64_t now;
        std::uint64_t before;
        std::memcpy(&now, in + x, sizeof now);
        std::memcpy(&before, kept + x, sizeof before);
        if (now == before) continue;
        // Stored together with the new pixels, so the next call compares against what out shows.
        std::memcpy(kept + x, &now, sizeof now);
        for (int k = 0; k < 8; ++k) out[x + k] = colour[(now >> (8 * k)) & 0xFF];
    }
    for (; x < right; ++x) {
        if (in[x] == kept[x]) continue;
        kept[x] = in[x];
        out[x] = colour[in[x]];
    }
}

void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint32_t* out) {
    static const ConvertRow chosen = [] {
        const ConvertRow vector = vectorRowConverter();
        return vector ? vector : convertRowPortable;
    }();
    chosen(in, left, right, colours, out);
}

void convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint32_t* out) {
    static const ConvertChangedRow chosen = [] {
        const ConvertChangedRow vector = vectorChangedRowConverter();
        return vector ? vector : convertChangedRowPortable;
    }();
    chosen(in, kept, left, right, colours, out);
}

}  // namespace platform::sdl

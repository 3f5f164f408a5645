/*
 * Turns palette indices into pixel values through a table of 256 colours, either for a whole row
 * or only where the row differs from a kept copy. Two templates hold the loops, and the public
 * overloads pick the pixel size. Only the changed-row conversion to 32-bit pixels can go to a
 * vectorised version.
 */
#include "platform/pixels/palette_rows.h"

#include "platform/pixels/eight_indices.h"

#include <algorithm>
#include <cstring>

namespace platform::pixels {

namespace {

// Eight indices per load: the table lookups then need no byte loads of
// their own. Pixel is the window's pixel size.
template <typename Pixel>
void convertRowAs(const std::uint8_t* in, int left, int right, const Colours& colours, Pixel* out) {
    const std::uint32_t* colour = colours.data();
    int x = left;
    // Columns 0..19 take two loads of eight here, and the last four go singly below, so nothing
    // past `right` is touched.
    for (; x + 8 <= right; x += 8) coloursOfEight(in + x, colour, out + x);
    for (; x < right; ++x) out[x] = static_cast<Pixel>(colour[in[x]]);
}

// Unchanged pixels in `out` are left alone, so `out` must still hold the last conversion with the
// same colours; after a colour change the row needs convertRow.
template <typename Pixel>
Span convertChangedRowAs(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                         const Colours& colours, Pixel* out) {
    const std::uint32_t* colour = colours.data();
    // Starts reversed, so it reads as empty until something is converted and the first min() takes
    // that column.
    Span converted{right, left};
    int x = left;
    for (; x + 8 <= right; x += 8) {
        // keepEight has already updated `kept` when it returns true. One changed index converts
        // its whole group: a change at column 10 of a row from 0 to 32 yields the span 8..16.
        if (!keepEight(in + x, kept + x)) continue;
        coloursOfEight(in + x, colour, out + x);
        converted.left = std::min(converted.left, x);
        converted.right = x + 8;
    }
    // The tail goes index by index, so a change at column 34 of 0..36 gives exactly 34..35.
    for (; x < right; ++x) {
        if (in[x] == kept[x]) continue;
        kept[x] = in[x];
        out[x] = static_cast<Pixel>(colour[in[x]]);
        converted.left = std::min(converted.left, x);
        converted.right = x + 1;
    }
    // A row without changes would otherwise return the reversed start value.
    return converted.empty() ? Span{} : converted;
}

}  // namespace

void convertRowPortable(const std::uint8_t* in, int left, int right, const Colours& colours,
                        std::uint32_t* out) {
    convertRowAs(in, left, right, colours, out);
}

// Also finishes the vectorised version's rows, where fewer than 32 columns remain.
Span convertChangedRowPortable(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                               const Colours& colours, std::uint32_t* out) {
    return convertChangedRowAs(in, kept, left, right, colours, out);
}

void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint16_t* out) {
    convertRowAs(in, left, right, colours, out);
}

void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint8_t* out) {
    convertRowAs(in, left, right, colours, out);
}

Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint16_t* out) {
    return convertChangedRowAs(in, kept, left, right, colours, out);
}

Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint8_t* out) {
    return convertChangedRowAs(in, kept, left, right, colours, out);
}

void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint32_t* out) {
    convertRowAs(in, left, right, colours, out);
}

Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint32_t* out) {
    // Chosen on the first call and kept for the process, so later rows pay only for an indirect
    // call.
    static const ConvertChangedRow chosen = [] {
        const ConvertChangedRow vector = vectorChangedRowConverter();
        return vector ? vector : convertChangedRowPortable;
    }();
    return chosen(in, kept, left, right, colours, out);
}

}  // namespace platform::pixels

// Which parts of a band of frame rows changed since the last frame, as a
// few column spans: what a presenter hands on instead of the whole band.
#pragma once

#include "platform/pixels/palette_rows.h"

#include <cstdint>
#include <vector>

namespace platform::pixels {

// Columns left..right - 1 of a band of rows, in groups of eight counted
// from `left` (the last one may be short).
class ChangedColumns {
public:
    void start(int left, int right);

    // Marks the groups in which `in` differs from `kept`; `kept` takes on
    // `in` over the whole range.
    void keepRow(const std::uint8_t* in, std::uint8_t* kept);

    // The marked columns as spans, left to right; runs fewer than `gap`
    // unchanged columns apart become one span (each span costs the X server
    // a request, each column a little copying), touching ones always do.
    // Empty when nothing changed.
    const std::vector<Span>& spans(int gap);

private:
    int left_ = 0;
    int right_ = 0;
    bool any_ = false;
    std::vector<std::uint8_t> marked_;  // per group
    std::vector<Span> spans_;
};

}  // namespace platform::pixels

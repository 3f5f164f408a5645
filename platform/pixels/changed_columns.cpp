/*
 * Collects, over a band of rows, which groups of eight columns differ from the kept copy. start()
 * fixes the range and clears the marks, keepRow() adds marks row by row while updating the copy,
 * and spans() joins the marked groups into column ranges.
 */
#include "platform/pixels/changed_columns.h"

#include "platform/pixels/eight_indices.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::pixels {

void ChangedColumns::start(int left, int right) {
    left_ = left;
    right_ = std::max(left, right);
    marked_.assign(static_cast<std::size_t>((right_ - left_ + 7) / 8), 0);
    any_ = false;
}

void ChangedColumns::keepRow(const std::uint8_t* in, std::uint8_t* kept) {
    std::size_t group = 0;
    int x = left_;
#if defined(__SSE2__)
    // Two groups per comparison (every x86-64 processor has SSE2).
    for (; x + 16 <= right_; x += 16, group += 2) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + x));
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(now, before));
        if (same == 0xFFFF) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + x), now);
        // The mask's low byte is the first group, its high byte the second: 0xFFFE marks only the
        // first.
        marked_[group] |= (same & 0xFF) != 0xFF;
        marked_[group + 1] |= (same >> 8) != 0xFF;
        any_ = true;
    }
#endif
    for (; x + 8 <= right_; x += 8, ++group) {
        if (!keepEight(in + x, kept + x)) continue;
        marked_[group] = 1;
        any_ = true;
    }
    // The short last group is compared at its exact length, so bytes from right_ on are neither
    // read nor written.
    if (x < right_ && std::memcmp(in + x, kept + x, static_cast<std::size_t>(right_ - x)) != 0) {
        std::memcpy(kept + x, in + x, static_cast<std::size_t>(right_ - x));
        marked_[group] = 1;
        any_ = true;
    }
}

const std::vector<Span>& ChangedColumns::spans(int gap) {
    spans_.clear();
    if (!any_) return spans_;
    for (std::size_t group = 0; group < marked_.size(); ++group) {
        if (!marked_[group]) continue;
        const int from = left_ + static_cast<int>(group) * 8;
        const int to = std::min(from + 8, right_);
        // With gap 16, groups 0 and 2 lie 8 columns apart and merge into 0..24; with gap 8 they
        // stay apart.
        if (!spans_.empty() && from - spans_.back().right < std::max(gap, 1))
            spans_.back().right = to;
        else
            spans_.push_back(Span{from, to});
    }
    return spans_;
}

}  // namespace platform::pixels

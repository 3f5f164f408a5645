#include "platform/pixels/changed_columns.h"

#include "common/cpu.h"
#include "platform/pixels/eight_indices.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::pixels {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// Four groups per comparison, with no branch on what it found: a frame
// changes in about half of its groups, scattered, so a branch on each
// comparison went the wrong way about as often as not. The kept indices are
// stored whether they changed or not. Returns the column it stopped at.
__attribute__((target("avx2"))) int keepGroupsAvx2(const std::uint8_t* in, std::uint8_t* kept,
                                                   int left, int right, std::uint8_t* marked,
                                                   bool& any) {
    // Bit i of a comparison's four group bits as byte i of a mark word.
    static constexpr std::uint32_t marks[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101,
                                                0x00010000, 0x00010001, 0x00010100, 0x00010101,
                                                0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                                0x01010000, 0x01010001, 0x01010100, 0x01010101};
    unsigned changedAny = 0;
    int x = left;
    for (; x + 32 <= right; x += 32, marked += 4) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + x), now);
        const unsigned same = static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(now, before))));
        const unsigned changed = ~same & 0xFu;
        changedAny |= changed;
        std::uint32_t word;
        std::memcpy(&word, marked, sizeof word);
        word |= marks[changed];
        std::memcpy(marked, &word, sizeof word);
    }
    any = any || changedAny != 0;
    return x;
}
#endif

}  // namespace

void ChangedColumns::start(int left, int right) {
    left_ = left;
    right_ = std::max(left, right);
    marked_.assign(static_cast<std::size_t>((right_ - left_ + 7) / 8), 0);
    any_ = false;
}

void ChangedColumns::keepRow(const std::uint8_t* in, std::uint8_t* kept) {
    std::size_t group = 0;
    int x = left_;
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = cpuHasAvx2();
    if (avx2) {
        x = keepGroupsAvx2(in, kept, x, right_, marked_.data(), any_);
        group = static_cast<std::size_t>(x - left_) / 8;
    }
#endif
#if defined(__SSE2__)
    // Two groups per comparison (every x86-64 processor has SSE2).
    for (; x + 16 <= right_; x += 16, group += 2) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + x));
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(now, before));
        if (same == 0xFFFF) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + x), now);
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

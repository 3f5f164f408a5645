// Changed index rows into pixel values with AVX2, where the processor has
// it: unchanged parts are passed over 32 indices per comparison. (Whole
// rows need no vectors: plain table loads beat the gathers.)
#include "platform/pixels/palette_rows.h"

#if defined(__x86_64__) || defined(__i386__)

#include "common/cpu.h"
#include "platform/pixels/eight_indices.h"

#include <immintrin.h>

namespace platform::pixels {
namespace {

__attribute__((target("avx2"))) Span convertChangedRowAvx2(const std::uint8_t* in,
                                                           std::uint8_t* kept, int left, int right,
                                                           const Colours& colours,
                                                           std::uint32_t* out) {
    const std::uint32_t* colour = colours.data();
    Span converted{right, left};
    int x = left;
    for (; x + 32 <= right; x += 32) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + x));
        const unsigned same =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(now, before)));
        if (same == 0xFFFFFFFFu) continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + x), now);
        // The same groups of eight as without vectors: only those that changed.
        for (int group = 0; group < 4; ++group) {
            if (((same >> (8 * group)) & 0xFFu) == 0xFFu) continue;
            const int at = x + 8 * group;
            coloursOfEight(in + at, colour, out + at);
            if (at < converted.left) converted.left = at;
            converted.right = at + 8;
        }
    }
    const Span tail = convertChangedRowPortable(in, kept, x, right, colours, out);
    if (!tail.empty()) {
        if (tail.left < converted.left) converted.left = tail.left;
        converted.right = tail.right;
    }
    return converted.empty() ? Span{} : converted;
}

}  // namespace

ConvertChangedRow vectorChangedRowConverter() {
    return cpuHasAvx2() ? convertChangedRowAvx2 : nullptr;
}

}  // namespace platform::pixels

#else

namespace platform::pixels {
ConvertChangedRow vectorChangedRowConverter() { return nullptr; }
}  // namespace platform::pixels

#endif

// Spreading converted frame pixels over window columns with AVX2, where
// the processor has it: eight window pixels take one load, one permutation
// and one store.
#include "platform/pixels/frame_scaler.h"

#if defined(__x86_64__) || defined(__i386__)

#include "common/cpu.h"

#include <immintrin.h>

namespace platform::pixels {
namespace {

__attribute__((target("avx2"))) void spreadAvx2(const std::uint32_t* converted, int left,
                                                const std::uint16_t* columns, int width,
                                                std::uint32_t* out) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i source =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x)));
        const int first = columns[x];
        // Enlarging keeps the eight frame columns within first..first + 7.
        const __m256i offsets = _mm256_sub_epi32(source, _mm256_set1_epi32(first));
        const __m256i pixels =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(converted + (first - left)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(pixels, offsets));
    }
    for (; x < width; ++x) out[x] = converted[columns[x] - left];
}

}  // namespace

SpreadRow enlargedRowSpreader() {
    static const SpreadRow chosen = cpuHasAvx2() ? spreadAvx2 : nullptr;
    return chosen;
}

}  // namespace platform::pixels

#else

namespace platform::pixels {
SpreadRow enlargedRowSpreader() { return nullptr; }
}  // namespace platform::pixels

#endif

// Enlarged frame rows into window pixels with AVX2, where the processor has
// it. Eight window pixels show at most eight neighbouring frame pixels:
// those eight go through the colours into one register (plain table loads:
// on the processors measured they beat a gather), which serves window
// columns until one shows a frame pixel past them, and one permutation
// makes the eight window pixels of the register, stored as they are.
#include "platform/pixels/frame_scaler.h"

#if defined(__x86_64__) || defined(__i386__)

#include "common/cpu.h"

#include <immintrin.h>

#include <cstring>

namespace platform::pixels {
namespace {

// The colours of the eight indices from `at` on, in one register.
__attribute__((target("avx2"))) inline __m256i eightColours(const std::uint8_t* at,
                                                            const std::uint32_t* colours) {
    std::uint64_t eight;
    std::memcpy(&eight, at, sizeof eight);
    auto colour = [&](int byte) { return static_cast<int>(colours[(eight >> (8 * byte)) & 0xFF]); };
    return _mm256_setr_epi32(colour(0), colour(1), colour(2), colour(3), colour(4), colour(5),
                             colour(6), colour(7));
}

// Eight 32-bit pixel values as eight pixels of the size, stored at `out`
// (the low bytes of each, as a cast to the pixel type keeps them).
__attribute__((target("avx2"))) inline void storeEight(std::uint32_t* out, __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

__attribute__((target("avx2"))) inline void storeEight(std::uint16_t* out, __m256i pixels) {
    // The low two bytes of each value, gathered into each lane's first
    // eight bytes, then the two lanes' halves side by side.
    const __m256i low = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4,
                                 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i packed = _mm256_permute4x64_epi64(low, 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

__attribute__((target("avx2"))) inline void storeEight(std::uint8_t* out, __m256i pixels) {
    const __m256i low = _mm256_shuffle_epi8(
        pixels, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4,
                                 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i packed =
        _mm256_permutevar8x32_epi32(low, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
}

// The frame row into `rows` window rows `pitchBytes` apart, each register
// stored into all of them.
template <typename Pixel>
__attribute__((target("avx2"))) void scaledRowAvx2(const std::uint8_t* indices, int readable,
                                                   const std::uint16_t* columns, int width,
                                                   const std::uint32_t* colours, Pixel* out,
                                                   long pitchBytes, int rows) {
    auto* const base = reinterpret_cast<std::uint8_t*>(out);
    int x = 0;
    int held = -8;  // the first frame column of `eight`
    __m256i eight = _mm256_setzero_si256();
    // Eight indices from the group's first frame column on must lie in the row.
    for (; x + 8 <= width && columns[x] + 8 <= readable; x += 8) {
        if (columns[x + 7] >= held + 8) {
            held = columns[x];
            eight = eightColours(indices + held, colours);
        }
        const __m256i source =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x)));
        const __m256i pixels =
            _mm256_permutevar8x32_epi32(eight, _mm256_sub_epi32(source, _mm256_set1_epi32(held)));
        for (int row = 0; row < rows; ++row)
            storeEight(reinterpret_cast<Pixel*>(base + row * pitchBytes) + x, pixels);
    }
    if (x < width)
        scaledRowsPortable(indices, readable, columns + x, width - x, colours, out + x, pitchBytes,
                           rows);
}

// Window rows that lie one after another in memory (the X presenter's
// packed parts) are written one after the other, each from its start to
// its end, as one stream of stores, though each looks its colours up again:
// that cost marevo 0.87 and 0.79 of the CPU time of storing each register
// into all the rows at once (2.89 against 3.33 % of a core at 1920 x 1080
// on Xvfb, 2.29 against 2.90 at 1024 x 768). Rows a window's width apart
// (a Wayland buffer) take each register into all of them: there writing
// them one after the other cost 1.13 and 1.07 of that (4.20 against 3.73 %
// at 1920 x 1080 on sway, 2.80 against 2.61 at 1280 x 720).
template <typename Pixel>
__attribute__((target("avx2"))) void scaledRowsAvx2(const std::uint8_t* indices, int readable,
                                                    const std::uint16_t* columns, int width,
                                                    const std::uint32_t* colours, Pixel* out,
                                                    long pitchBytes, int rows) {
    const long rowBytes = static_cast<long>(width) * static_cast<long>(sizeof(Pixel));
    if (pitchBytes - rowBytes >= 64) {  // more than a row's padding apart
        scaledRowAvx2(indices, readable, columns, width, colours, out, pitchBytes, rows);
        return;
    }
    auto* const base = reinterpret_cast<std::uint8_t*>(out);
    for (int row = 0; row < rows; ++row)
        scaledRowAvx2(indices, readable, columns, width, colours,
                      reinterpret_cast<Pixel*>(base + row * pitchBytes), pitchBytes, 1);
}

}  // namespace

template <typename Pixel>
ScaledRows<Pixel> enlargedScaledRows() {
    return cpuHasAvx2() ? scaledRowsAvx2<Pixel> : nullptr;
}

template ScaledRows<std::uint8_t> enlargedScaledRows();
template ScaledRows<std::uint16_t> enlargedScaledRows();
template ScaledRows<std::uint32_t> enlargedScaledRows();

}  // namespace platform::pixels

#else

namespace platform::pixels {

template <typename Pixel>
ScaledRows<Pixel> enlargedScaledRows() {
    return nullptr;
}

template ScaledRows<std::uint8_t> enlargedScaledRows();
template ScaledRows<std::uint16_t> enlargedScaledRows();
template ScaledRows<std::uint32_t> enlargedScaledRows();

}  // namespace platform::pixels

#endif

// Enlarged frame rows into window pixels with AVX2, where the processor has
// it. Eight window pixels show at most eight neighbouring frame pixels, so
// one unaligned load of eight looked-up colours and one permutation make the
// eight window pixels of a register, stored as they are.
#include "platform/pixels/frame_scaler.h"

#if defined(__x86_64__) || defined(__i386__)

#include "common/cpu.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace platform::pixels {
namespace {

// looked[i] = colours[indices[i]] for i below count: plain table loads,
// four at a time (on the processors measured they beat a gather).
inline void lookUp(const std::uint8_t* indices, int count, const std::uint32_t* colours,
                   std::uint32_t* looked) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, indices + i, sizeof four);
        looked[i] = colours[four & 0xFF];
        looked[i + 1] = colours[(four >> 8) & 0xFF];
        looked[i + 2] = colours[(four >> 16) & 0xFF];
        looked[i + 3] = colours[four >> 24];
    }
    for (; i < count; ++i) looked[i] = colours[indices[i]];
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

// The eight window pixels from window column x on, of columns showing frame
// columns `first` on, whose colours are `looked`: eight window columns show
// at most eight neighbouring frame columns.
__attribute__((target("avx2"))) inline __m256i eightAt(const std::uint16_t* shown, int x, int first,
                                                       const std::uint32_t* looked) {
    const int held = shown[x];
    const __m256i source =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + x)));
    const __m256i eight =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(looked + (held - first)));
    return _mm256_permutevar8x32_epi32(eight, _mm256_sub_epi32(source, _mm256_set1_epi32(held)));
}

// The frame row into `rows` window rows `pitchBytes` apart. The frame
// columns the row shows go through the colours once, into a row that stays
// in the first-level cache; the window pixels are then taken from there,
// eight at a time with one permutation. Looking the colours up again for
// every window row (2.25 of them a frame row at 1920 x 1080) took 1.8 times
// as long for a whole frame, and marevo 1.15 to 1.3 times the CPU.
template <typename Pixel>
__attribute__((target("avx2"))) void scaledRowsAvx2(const std::uint8_t* indices, int,
                                                    const std::uint16_t* columns, int width,
                                                    const std::uint32_t* colours, Pixel* out,
                                                    long pitchBytes, int rows) {
    constexpr int chunk = 1024;  // window columns a pass, so many frame columns at most
    alignas(32) std::uint32_t looked[chunk + 8];
    auto* const base = reinterpret_cast<std::uint8_t*>(out);
    auto window = [&](int row) { return reinterpret_cast<Pixel*>(base + row * pitchBytes); };
    // Rows that lie one after another in memory (the X presenter's packed
    // parts) are written one after the other, each from its start to its
    // end, as one stream of stores; rows a window's width apart (a Wayland
    // buffer) take each register into all of them, which cost marevo 0.86
    // of the CPU of writing them one after the other (1.96 against 2.27 % of
    // a core at 1920 x 1080 on sway).
    const bool apart =
        pitchBytes - static_cast<long>(width) * static_cast<long>(sizeof(Pixel)) >= 64;
    for (int start = 0; start < width; start += chunk) {
        const int count = std::min(chunk, width - start);
        const std::uint16_t* const shown = columns + start;
        const int first = shown[0];
        const int span = shown[count - 1] + 1 - first;
        lookUp(indices + first, span, colours, looked);
        // The last groups read up to seven colours past the span; never stored.
        std::memset(looked + span, 0, 8 * sizeof(std::uint32_t));
        const int whole = count - count % 8;  // columns in whole registers
        if (apart) {
            for (int x = 0; x < whole; x += 8) {
                const __m256i pixels = eightAt(shown, x, first, looked);
                for (int row = 0; row < rows; ++row) storeEight(window(row) + start + x, pixels);
            }
        } else {
            for (int row = 0; row < rows; ++row)
                for (int x = 0; x < whole; x += 8)
                    storeEight(window(row) + start + x, eightAt(shown, x, first, looked));
        }
        for (int row = 0; row < rows; ++row)
            for (int x = whole; x < count; ++x)
                window(row)[start + x] = static_cast<Pixel>(looked[shown[x] - first]);
    }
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

// The passes with AVX2. Built for x86 only; run only where cpuHasAvx2()
// says so.
//
// Pass 1 keeps single byte loads for the texture, which this kind of
// processor does faster than its gather instructions. Pass 2 reads no table:
// each light-map byte is worked out from its row and column in registers
// (see lightRowAvx2), which leaves the 1.6 MB map out of the frame's working
// set.
#if defined(__x86_64__) || defined(__i386__)

#include "effect/effect_tables.h"
#include "effect/row_passes.h"

#include <immintrin.h>

#include <cstring>

#define MAREVO_AVX2 __attribute__((target("avx2")))

namespace {

MAREVO_AVX2 inline __m256i load32(const std::uint8_t* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// 2 * (first - second) of each byte pair (first, second), in 16-bit lanes.
MAREVO_AVX2 inline __m256i twiceDifference(__m256i pairs) {
    return _mm256_maddubs_epi16(pairs,
                                _mm256_set1_epi16(static_cast<short>(0xFE02)));  // bytes +2, -2
}

// a^2 + b^2 of the light map's formula (saturated at 65535), for map cells
// given relative to the centre (640, 640): row dr, column dc.
//   a = trunc(0.8 |dr|), b = trunc(0.8 |dc|): the builder's (512 r - 327680) / 640.
// From 319 cells away a or b reaches 255, which is dark whatever the other
// is, so both distances are capped there and the squares fit 16 bits.
// A column past a side of the map runs on into the neighbouring row
// (|dc| >= 640 means one row further on, 1280 columns back); Wrap handles
// that. Without it the result is the same wherever |dc| stays below 962:
// from 640 on both forms are dark. Rows off the map are dark by themselves,
// as the clamped index's corner cells are.
template <bool Wrap>
MAREVO_AVX2 inline __m256i squaredDistance(__m256i twiceH, __m256i twiceV, __m256i rowK,
                                           __m256i columnK) {
    const __m256i dr = _mm256_add_epi16(rowK, twiceH);
    const __m256i dc = _mm256_add_epi16(columnK, twiceV);
    __m256i drAbs, dcAbs;
    if (Wrap) {
        const __m256i e = _mm256_abs_epi16(dc);
        const __m256i wrapped = _mm256_cmpgt_epi16(e, _mm256_set1_epi16(639));
        dcAbs = _mm256_min_epi16(e, _mm256_sub_epi16(_mm256_set1_epi16(1280), e));
        // One row on (dc > 0) or back (dc < 0) where it wrapped.
        drAbs = _mm256_abs_epi16(_mm256_sub_epi16(dr, _mm256_sign_epi16(wrapped, dc)));
    } else {
        dcAbs = _mm256_abs_epi16(dc);
        drAbs = _mm256_abs_epi16(dr);
    }
    const __m256i cap = _mm256_set1_epi16(319);
    const __m256i fourFifths =
        _mm256_set1_epi16(static_cast<short>(52429));  // floor(n * 52429 / 65536) = 4n / 5
    const __m256i a = _mm256_mulhi_epu16(_mm256_min_epi16(drAbs, cap), fourFifths);
    const __m256i b = _mm256_mulhi_epu16(_mm256_min_epi16(dcAbs, cap), fourFifths);
    return _mm256_adds_epu16(_mm256_mullo_epi16(a, a), _mm256_mullo_epi16(b, b));
}

// The map's value for a^2 + b^2 = s: 255 - isqrt(s), 0 from 255^2 on.
// s * rsqrt(s) is within 0.1 of sqrt(s) for s < 2^16 (the estimate's
// relative error is at most 1.5 * 2^-12), so rounded it is isqrt(s) or one
// more; the square tells which. At s = 0 the estimate is NaN, which packs to
// 0, the right root. From 255^2 on the root is 255 or 256 (whose square
// wraps to 0 and passes as fitting): 0 or -1, which the byte packing makes
// 0. (Rounding is the processor's default, to nearest.)
MAREVO_AVX2 inline __m256i brightness(__m256i s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256 low = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(s, zero));
    const __m256 high = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(s, zero));
    const __m256i rootLow = _mm256_cvtps_epi32(_mm256_mul_ps(low, _mm256_rsqrt_ps(low)));
    const __m256i rootHigh = _mm256_cvtps_epi32(_mm256_mul_ps(high, _mm256_rsqrt_ps(high)));
    const __m256i root = _mm256_packus_epi32(rootLow, rootHigh);
    const __m256i fits =
        _mm256_cmpeq_epi16(_mm256_max_epu16(_mm256_mullo_epi16(root, root), s), s);  // root^2 <= s
    return _mm256_add_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), root), fits);
}

// The same through the correctly rounded square root, which lands below
// the next integer wherever s is not its square: truncated it is isqrt(s),
// 255 at most for s < 2^16. Fewer instructions, but the root unit takes
// 5 cycles a vector here, so it gets half of the roots and the estimate
// above the other half, and the two run side by side.
MAREVO_AVX2 inline __m256i brightnessFromRoot(__m256i s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256 low = _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(s, zero));
    const __m256 high = _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(s, zero));
    const __m256i root = _mm256_packus_epi32(_mm256_cvttps_epi32(_mm256_sqrt_ps(low)),
                                             _mm256_cvttps_epi32(_mm256_sqrt_ps(high)));
    return _mm256_sub_epi16(_mm256_set1_epi16(255), root);
}

// Squared distances of 32 pixels, stored in the order of the byte unpacks:
// pixels 0-7 and 16-23, then 8-15 and 24-31.
template <bool Wrap>
MAREVO_AVX2 inline void squaredDistances32(const std::uint8_t* w, __m256i rowK, __m256i columnLow,
                                           __m256i columnHigh, std::uint16_t* out) {
    const __m256i right = load32(w + 2), left = load32(w - 2);
    const __m256i below = load32(w + 2 * frameWidth), above = load32(w - 2 * frameWidth);
    const __m256i hLow = twiceDifference(_mm256_unpacklo_epi8(right, left));
    const __m256i hHigh = twiceDifference(_mm256_unpackhi_epi8(right, left));
    const __m256i vLow = twiceDifference(_mm256_unpacklo_epi8(below, above));
    const __m256i vHigh = twiceDifference(_mm256_unpackhi_epi8(below, above));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out),
                       squaredDistance<Wrap>(hLow, vLow, rowK, columnLow));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + 16),
                       squaredDistance<Wrap>(hHigh, vHigh, rowK, columnHigh));
}

// The texels at four 16-bit indices into lanes Lane..Lane + 3: one 64-bit
// load, and each 32-bit half gives its two indices with one zero extension
// and one shift.
template <int Lane>
MAREVO_AVX2 inline void insertFour(__m128i& even, __m128i& odd, const std::uint8_t* texture,
                                   const std::uint16_t* texel) {
    std::uint64_t indices;
    std::memcpy(&indices, texel + Lane, sizeof indices);
    const std::uint32_t first = static_cast<std::uint32_t>(indices);
    const std::uint32_t second = static_cast<std::uint32_t>(indices >> 32);
    even = _mm_insert_epi8(even, texture[first & 0xFFFF], Lane);
    odd = _mm_insert_epi8(odd, texture[first >> 16], Lane + 1);
    even = _mm_insert_epi8(even, texture[second & 0xFFFF], Lane + 2);
    odd = _mm_insert_epi8(odd, texture[second >> 16], Lane + 3);
}

}  // namespace

MAREVO_AVX2 void sampleRowAvx2(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                               const std::uint8_t* texture, std::uint8_t* warpedRow) {
    // A texel index has the column byte low and the plane byte high, so
    // interleaving the two rows' bytes makes the indices. The unpacks work
    // within 128-bit lanes; spreading the quarters first keeps pixel order.
    alignas(32) std::uint16_t texel[frameWidth];
    for (int x = 0; x < frameWidth; x += 32) {
        const __m256i rows = _mm256_permute4x64_epi64(load32(planeRow + x), 0xD8);
        const __m256i columns = _mm256_permute4x64_epi64(load32(columnRow + x), 0xD8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(texel + x),
                           _mm256_unpacklo_epi8(columns, rows));
        _mm256_store_si256(reinterpret_cast<__m256i*>(texel + x + 16),
                           _mm256_unpackhi_epi8(columns, rows));
    }
    // Four indices per 64-bit load, taken apart in registers; each texture
    // byte goes straight from memory into its vector lane. Two insertion
    // chains keep the inserts from waiting on each other.
    for (int x = 0; x < frameWidth; x += 16) {
        __m128i even = _mm_setzero_si128();
        __m128i odd = _mm_setzero_si128();
        insertFour<0>(even, odd, texture, texel + x);
        insertFour<4>(even, odd, texture, texel + x);
        insertFour<8>(even, odd, texture, texel + x);
        insertFour<12>(even, odd, texture, texel + x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(warpedRow + x), _mm_or_si128(even, odd));
    }
}

MAREVO_AVX2 void lightRowAvx2(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                              std::uint8_t* destinationRow) {
    // The row's first pixel looks at map row mapIndex / 1280 and column
    // mapIndex % 1280 (the light window lies inside the map); relative to the
    // centre and in 16-bit lanes, 16 pixels at a time.
    const int row = mapIndex / lightMapSide - 640;
    const int column = mapIndex % lightMapSide - 640;
    const __m256i rowK = _mm256_set1_epi16(static_cast<short>(row));
    const __m256i first = _mm256_set1_epi16(static_cast<short>(column));
    __m256i columnLow = _mm256_add_epi16(
        first, _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23));
    __m256i columnHigh = _mm256_add_epi16(
        first, _mm256_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31));
    const __m256i step = _mm256_set1_epi16(32);

    // Distances for the whole row first, then the roots: two short loops
    // whose iterations overlap, where one long one waits on itself.
    alignas(32) std::uint16_t squared[frameWidth];
    for (int x = 0; x < frameWidth; x += 32) {
        // A slope moves the column by at most 510: only blocks whose own
        // columns lie 452 or more from the centre can reach 962.
        const int left = column + x, right = left + 31;
        if (left <= -452 || right >= 452) {
            squaredDistances32<true>(warpedRow + x, rowK, columnLow, columnHigh, squared + x);
        } else {
            squaredDistances32<false>(warpedRow + x, rowK, columnLow, columnHigh, squared + x);
        }
        columnLow = _mm256_add_epi16(columnLow, step);
        columnHigh = _mm256_add_epi16(columnHigh, step);
    }
    const __m256i dark = _mm256_set1_epi16(static_cast<short>(255 * 255));
    for (int x = 0; x < frameWidth; x += 32) {
        const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(squared + x));
        const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(squared + x + 16));
        __m256i out = _mm256_setzero_si256();
        // A third of the blocks lie wholly in the dark: no roots there.
        const __m256i nearest = _mm256_min_epu16(low, high);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_max_epu16(nearest, dark), nearest)) !=
            -1) {
            // The packing puts the two unpack orders back into pixel order.
            out = _mm256_packus_epi16(brightnessFromRoot(low), brightness(high));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destinationRow + x), out);
    }
}

#endif

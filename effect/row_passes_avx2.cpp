// The passes with AVX2: vectors work out whole rows of table indices, and the
// lookups themselves stay single loads, which this kind of processor does
// faster than its gather instructions. Built for x86 only; run only where
// cpuHasAvx2() says so.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#include "effect/effect_tables.h"
#include "effect/row_passes.h"

#define MAREVO_AVX2 __attribute__((target("avx2")))

namespace {

// Sixteen table bytes at sixteen indices, as one vector. Two insertion chains
// keep the inserts from waiting on each other.
template <typename Index>
MAREVO_AVX2 inline __m128i lookUp16(const std::uint8_t* table, const Index* index) {
    __m128i even = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();
    even = _mm_insert_epi8(even, table[index[0]], 0);
    odd = _mm_insert_epi8(odd, table[index[1]], 1);
    even = _mm_insert_epi8(even, table[index[2]], 2);
    odd = _mm_insert_epi8(odd, table[index[3]], 3);
    even = _mm_insert_epi8(even, table[index[4]], 4);
    odd = _mm_insert_epi8(odd, table[index[5]], 5);
    even = _mm_insert_epi8(even, table[index[6]], 6);
    odd = _mm_insert_epi8(odd, table[index[7]], 7);
    even = _mm_insert_epi8(even, table[index[8]], 8);
    odd = _mm_insert_epi8(odd, table[index[9]], 9);
    even = _mm_insert_epi8(even, table[index[10]], 10);
    odd = _mm_insert_epi8(odd, table[index[11]], 11);
    even = _mm_insert_epi8(even, table[index[12]], 12);
    odd = _mm_insert_epi8(odd, table[index[13]], 13);
    even = _mm_insert_epi8(even, table[index[14]], 14);
    odd = _mm_insert_epi8(odd, table[index[15]], 15);
    return _mm_or_si128(even, odd);
}

MAREVO_AVX2 inline __m256i load32(const std::uint8_t* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Sixteen bytes widened to 16-bit lanes.
MAREVO_AVX2 inline __m256i load16Wide(const std::uint8_t* bytes) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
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
        _mm256_store_si256(reinterpret_cast<__m256i*>(texel + x), _mm256_unpacklo_epi8(columns, rows));
        _mm256_store_si256(reinterpret_cast<__m256i*>(texel + x + 16), _mm256_unpackhi_epi8(columns, rows));
    }
    for (int x = 0; x < frameWidth; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(warpedRow + x), lookUp16(texture, texel + x));
    }
}

MAREVO_AVX2 void lightRowAvx2(const std::uint8_t* warpedRow, std::int32_t mapIndex, std::uint8_t* destinationRow) {
    // (h, v) pairs of 16-bit lanes, multiplied and summed pairwise: 2560 h + 2 v.
    const __m256i slopeWeights = _mm256_set1_epi32((2 << 16) | 2560);
    // The pair unpacks take pixels 0-3 and 8-11 (low), 4-7 and 12-15 (high);
    // the cells are stored in that order and put back in place by the lookups.
    __m256i lowBase = _mm256_add_epi32(_mm256_set1_epi32(mapIndex), _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11));
    __m256i highBase = _mm256_add_epi32(_mm256_set1_epi32(mapIndex), _mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15));
    const __m256i step = _mm256_set1_epi32(16);
    // One unsigned minimum clamps both ways: a negative index wraps above the
    // map and lands on its last cell, 0 like its first.
    const __m256i lastCell = _mm256_set1_epi32(lightMapSize - 1);

    alignas(32) std::uint32_t cell[frameWidth];
    for (int x = 0; x < frameWidth; x += 16) {
        const std::uint8_t* w = warpedRow + x;
        const __m256i h = _mm256_sub_epi16(load16Wide(w + 2), load16Wide(w - 2));
        const __m256i v = _mm256_sub_epi16(load16Wide(w + 2 * frameWidth), load16Wide(w - 2 * frameWidth));
        const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(h, v), slopeWeights), lowBase);
        const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(h, v), slopeWeights), highBase);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cell + x), _mm256_min_epu32(low, lastCell));
        _mm256_store_si256(reinterpret_cast<__m256i*>(cell + x + 8), _mm256_min_epu32(high, lastCell));
        lowBase = _mm256_add_epi32(lowBase, step);
        highBase = _mm256_add_epi32(highBase, step);
    }
    // Single byte loads and stores, the cells read two at a time: fewer
    // memory operations per pixel than inserting the bytes into vectors,
    // which is what limits this pass.
    constexpr int pixelOfCell[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};
    for (int x = 0; x < frameWidth; x += 16) {
        std::uint8_t* d = destinationRow + x;
#pragma GCC unroll 8
        for (int k = 0; k < 16; k += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, cell + x + k, sizeof pair);
            d[pixelOfCell[k]] = LightMap[static_cast<std::uint32_t>(pair)];
            d[pixelOfCell[k + 1]] = LightMap[pair >> 32];
        }
    }
}

#endif

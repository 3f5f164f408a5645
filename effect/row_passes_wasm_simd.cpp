// The passes with WebAssembly SIMD (128-bit vectors). Built only where the
// compiler targets it (-msimd128); the same bytes as the portable passes.
//
// Pass 1 has no gather to use: the texel indices are made sixteen at a
// time, and the texture bytes are plain loads. Pass 2 reads no
// table, as the AVX2 pass does not: each light-map byte is worked out from
// its row and column, which keeps the 1.6 MB map out of the frame's working
// set.
#if defined(__wasm_simd128__)

#include "effect/effect_tables.h"
#include "effect/row_passes.h"

#include <wasm_simd128.h>

#include <cstring>

namespace {

inline v128_t load16(const std::uint8_t* bytes) { return wasm_v128_load(bytes); }

// 2 * (first - second) of eight byte pairs, in 16-bit lanes.
inline v128_t twiceDifference(v128_t first, v128_t second) {
    const v128_t difference = wasm_i16x8_sub(first, second);
    return wasm_i16x8_add(difference, difference);
}

// a^2 + b^2 of the light map's formula (saturated at 65535) for eight map
// cells given relative to the centre (640, 640): row dr, column dc, where
//   a = trunc(0.8 |dr|), b = trunc(0.8 |dc|).
// From 319 cells away a or b reaches 255, which is dark whatever the other
// is, so both distances are capped there. A column past a side of the map
// runs on into the neighbouring row (|dc| >= 640 means one row further on,
// 1280 columns back); Wrap handles that, and without it the result is the
// same wherever |dc| stays below 962. Rows off the map are dark by
// themselves, as the clamped index's corner cells are.
template <bool Wrap>
inline v128_t squaredDistance(v128_t twiceH, v128_t twiceV, v128_t rowK, v128_t columnK) {
    const v128_t dr = wasm_i16x8_add(rowK, twiceH);
    const v128_t dc = wasm_i16x8_add(columnK, twiceV);
    v128_t drAbs, dcAbs;
    if (Wrap) {
        const v128_t e = wasm_i16x8_abs(dc);
        const v128_t wrapped = wasm_i16x8_gt(e, wasm_i16x8_splat(639));
        dcAbs = wasm_i16x8_min(e, wasm_i16x8_sub(wasm_i16x8_splat(1280), e));
        // One row on (dc > 0) or back (dc < 0) where it wrapped.
        const v128_t forward = wasm_v128_and(wrapped, wasm_i16x8_gt(dc, wasm_i16x8_splat(0)));
        const v128_t backward = wasm_v128_and(wrapped, wasm_i16x8_lt(dc, wasm_i16x8_splat(0)));
        // The masks are -1 where set: subtract forward, add backward.
        drAbs = wasm_i16x8_abs(wasm_i16x8_add(wasm_i16x8_sub(dr, forward), backward));
    } else {
        dcAbs = wasm_i16x8_abs(dc);
        drAbs = wasm_i16x8_abs(dr);
    }
    // trunc(0.8 n) = n - ceil(n / 5), and for n up to 319 the rounded
    // Q15 product of n + 2 and 6553 is ceil(n / 5): one instruction.
    auto scaled = [](v128_t distance) {
        const v128_t n = wasm_i16x8_min(distance, wasm_i16x8_splat(319));
        const v128_t fifth =
            wasm_i16x8_q15mulr_sat(wasm_i16x8_add(n, wasm_i16x8_splat(2)), wasm_i16x8_splat(6553));
        return wasm_i16x8_sub(n, fifth);
    };
    const v128_t a = scaled(drAbs);
    const v128_t b = scaled(dcAbs);
    return wasm_u16x8_add_sat(wasm_i16x8_mul(a, a), wasm_i16x8_mul(b, b));
}

// The map's value for a^2 + b^2 = s: 255 - isqrt(s), 0 from 255^2 on. The
// correctly rounded root lands below the next integer wherever s is not its
// square, so its floor is isqrt(s): 255 at most for s < 2^16. Adding 2^23
// to the floor puts it in the float's low bits, which is cheaper than
// converting with saturation.
inline v128_t integerRoots(v128_t squares) {
    const v128_t root = wasm_f32x4_floor(wasm_f32x4_sqrt(wasm_f32x4_convert_i32x4(squares)));
    return wasm_i32x4_sub(wasm_f32x4_add(root, wasm_f32x4_splat(8388608.0f)),
                          wasm_i32x4_splat(0x4B000000));
}

inline v128_t brightness(v128_t s) {
    const v128_t root = wasm_u16x8_narrow_i32x4(integerRoots(wasm_u32x4_extend_low_u16x8(s)),
                                                integerRoots(wasm_u32x4_extend_high_u16x8(s)));
    return wasm_i16x8_sub(wasm_i16x8_splat(255), root);
}

// Sixteen pixels of a row: their squared distances, low eight then high eight.
template <bool Wrap>
inline void squaredDistances16(const std::uint8_t* w, v128_t rowK, v128_t columnLow,
                               v128_t columnHigh, v128_t& low, v128_t& high) {
    const v128_t right = load16(w + 2), left = load16(w - 2);
    const v128_t below = load16(w + 2 * frameWidth), above = load16(w - 2 * frameWidth);
    const v128_t hLow =
        twiceDifference(wasm_u16x8_extend_low_u8x16(right), wasm_u16x8_extend_low_u8x16(left));
    const v128_t hHigh =
        twiceDifference(wasm_u16x8_extend_high_u8x16(right), wasm_u16x8_extend_high_u8x16(left));
    const v128_t vLow =
        twiceDifference(wasm_u16x8_extend_low_u8x16(below), wasm_u16x8_extend_low_u8x16(above));
    const v128_t vHigh =
        twiceDifference(wasm_u16x8_extend_high_u8x16(below), wasm_u16x8_extend_high_u8x16(above));
    low = squaredDistance<Wrap>(hLow, vLow, rowK, columnLow);
    high = squaredDistance<Wrap>(hHigh, vHigh, rowK, columnHigh);
}

}  // namespace

void sampleRowWasmSimd(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                       const std::uint8_t* texture, std::uint8_t* warpedRow) {
    // A texel index has the plane byte high and the column byte low:
    // interleaving the two rows' bytes makes the row's indices, sixteen at
    // a time.
    alignas(16) std::uint16_t texel[frameWidth];
    for (int x = 0; x < frameWidth; x += 16) {
        const v128_t rows = load16(planeRow + x);
        const v128_t columns = load16(columnRow + x);
        wasm_v128_store(texel + x, wasm_i8x16_shuffle(columns, rows, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                                      20, 5, 21, 6, 22, 7, 23));
        wasm_v128_store(texel + x + 8, wasm_i8x16_shuffle(columns, rows, 8, 24, 9, 25, 10, 26, 11,
                                                          27, 12, 28, 13, 29, 14, 30, 15, 31));
    }
    // Lanes cost more to fill one by one than plain loads do here: four
    // indices per 64-bit load, eight texels gathered into one 64-bit store.
    for (int x = 0; x < frameWidth; x += 8) {
        std::uint64_t first, second;
        std::memcpy(&first, texel + x, sizeof first);
        std::memcpy(&second, texel + x + 4, sizeof second);
        std::uint64_t texels = 0;
        for (int k = 0; k < 4; ++k) {
            texels |= std::uint64_t{texture[(first >> (16 * k)) & 0xFFFF]} << (8 * k);
            texels |= std::uint64_t{texture[(second >> (16 * k)) & 0xFFFF]} << (8 * (k + 4));
        }
        std::memcpy(warpedRow + x, &texels, sizeof texels);
    }
}

void lightRowWasmSimd(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                      std::uint8_t* destinationRow) {
    // The row's first pixel looks at map row mapIndex / 1280 and column
    // mapIndex % 1280 (the light window lies inside the map), taken
    // relative to the centre.
    const int row = mapIndex / lightMapSide - 640;
    const int column = mapIndex % lightMapSide - 640;
    const v128_t rowK = wasm_i16x8_splat(static_cast<short>(row));
    const v128_t first = wasm_i16x8_splat(static_cast<short>(column));
    v128_t columnLow = wasm_i16x8_add(first, wasm_i16x8_make(0, 1, 2, 3, 4, 5, 6, 7));
    v128_t columnHigh = wasm_i16x8_add(first, wasm_i16x8_make(8, 9, 10, 11, 12, 13, 14, 15));
    const v128_t step = wasm_i16x8_splat(16);
    const v128_t dark = wasm_i16x8_splat(static_cast<short>(255 * 255));

    for (int x = 0; x < frameWidth; x += 16) {
        v128_t low, high;
        // A slope moves the column by at most 510: only blocks whose own
        // columns lie 452 or more from the centre can reach 962.
        const int left = column + x, right = left + 15;
        if (left <= -452 || right >= 452) {
            squaredDistances16<true>(warpedRow + x, rowK, columnLow, columnHigh, low, high);
        } else {
            squaredDistances16<false>(warpedRow + x, rowK, columnLow, columnHigh, low, high);
        }
        columnLow = wasm_i16x8_add(columnLow, step);
        columnHigh = wasm_i16x8_add(columnHigh, step);

        v128_t out = wasm_i8x16_splat(0);
        // Many blocks lie wholly in the dark (every square 255^2 or more):
        // no roots there.
        const v128_t nearest = wasm_u16x8_min(low, high);
        if (wasm_v128_any_true(wasm_u16x8_sub_sat(dark, nearest)))
            out = wasm_u8x16_narrow_i16x8(brightness(low), brightness(high));
        wasm_v128_store(destinationRow + x, out);
    }
}

#endif

// The renderer's two passes, one row at a time. Pass 2 of row y needs pass 1
// only up to row y + 2, so the frame is made by letting them take turns over
// bands of rows, while the rows pass 2 reads are still in the cache.
#pragma once

#include "effect/frame_types.h"

#include <cstdint>

// Pass 1 for one row: warpedRow[x] = texture[planeRow[x] * 256 + columnRow[x]].
typedef void SampleRow(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                       const std::uint8_t* texture, std::uint8_t* warpedRow);

// Pass 2 for one row: destinationRow[x] = LightMap[mapIndex + x + 2560 h + 2 v],
// the index clamped into the map; reads two rows above and below warpedRow.
// The portable pass reads the map; the AVX2 pass works each byte out from
// the map's formula instead, with the same result for every index.
typedef void LightRow(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                      std::uint8_t* destinationRow);

// Plain C++, for every processor.
void sampleRowPortable(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                       const std::uint8_t* texture, std::uint8_t* warpedRow);
void lightRowPortable(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                      std::uint8_t* destinationRow);

#if defined(__x86_64__) || defined(__i386__)
// AVX2 versions, built for x86 only; run only where cpuHasAvx2() says so.
void sampleRowAvx2(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                   const std::uint8_t* texture, std::uint8_t* warpedRow);
void lightRowAvx2(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                  std::uint8_t* destinationRow);
#endif

#if defined(__wasm_simd128__)
// WebAssembly SIMD versions, built where the compiler targets it
// (-msimd128): a build-time choice, as a browser offers no way to ask.
void sampleRowWasmSimd(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                       const std::uint8_t* texture, std::uint8_t* warpedRow);
void lightRowWasmSimd(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                      std::uint8_t* destinationRow);
#endif

// The frame for the given clock readings, made with the given pair of passes
// (renderFrameAt uses the fastest pair this processor runs).
void renderFrameRows(std::uint8_t* destination, std::uint32_t lightClock, std::uint32_t scrollClock,
                     SampleRow* sampleRow, LightRow* lightRow);

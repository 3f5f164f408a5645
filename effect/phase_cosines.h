// The scaled sines and cosines of the warp planes, and a table of the
// cosines at every phase they need, built with the same calls.
#pragma once

#include <cstdint>

// trunc(65536 * sin(phase * step)) and the same for cos, where step is the
// float just below 2*pi/8192, widened exactly.
std::int32_t scaledSin(std::int32_t phase);
std::int32_t scaledCos(std::int32_t phase);

// Every cosine of the planes is taken at an even phase 2m, with m in these
// bounds: S >> 7 and G >> 7 lie in -512..512 and S >> 8 in -256..256, so P
// and Q lie in -512..4601, 4Q reaches down to -2048 and 7X + (G >> 7) up to
// 28,623 + 512.
constexpr std::int32_t lowestHalfPhase = -2048;
constexpr std::int32_t highestHalfPhase = 29135;

// EvenPhaseCosines[m - lowestHalfPhase] = scaledCos(2m): one libm call per
// phase instead of seven per plane cell, and the very same values.
extern std::int32_t EvenPhaseCosines[highestHalfPhase - lowestHalfPhase + 1];

void buildEvenPhaseCosines();

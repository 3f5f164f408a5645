#include "effect/effect_tables.h"

#include "effect/phase_cosines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

std::uint8_t LightMap[lightMapSize];
std::uint8_t rowPlane[rowPlaneRows * frameWidth];
std::uint8_t columnPlane[frameSize];

namespace {

// Largest integer whose square does not exceed n.
int integerSquareRoot(std::int32_t n) {
    auto root = static_cast<std::int32_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

// The light map's row and column coordinate: a for a row, b for a column.
std::int32_t mapCoordinate(std::int32_t rowOrColumn) { return (512 * rowOrColumn - 327680) / 640; }

// The brightness for a squared distance: 255 - isqrt(n) up to a distance of
// 255, and 0 from there on (a sum of 255 * 255 or more).
std::uint8_t brightness(std::int32_t squaredDistance) {
    if (squaredDistance >= 255 * 255) return 0;
    return static_cast<std::uint8_t>(255 - integerSquareRoot(squaredDistance));
}

}  // namespace

void buildLightMap() {
    std::int32_t bSquared[lightMapSide];
    for (std::int32_t c = 0; c < lightMapSide; ++c)
        bSquared[c] = mapCoordinate(c) * mapCoordinate(c);

    // A row depends on |a| only, and every |a| of 256 or more gives a dark
    // row; so each lit row is worked out once and copied to its twins.
    const std::uint8_t* rowWithDistance[256] = {};
    for (std::int32_t r = 0; r < lightMapSide; ++r) {
        std::uint8_t* row = LightMap + r * lightMapSide;
        const std::int32_t a = std::abs(mapCoordinate(r));
        if (a > 255) {
            std::memset(row, 0, lightMapSide);
        } else if (rowWithDistance[a] != nullptr) {
            std::memcpy(row, rowWithDistance[a], lightMapSide);
        } else {
            const std::int32_t aSquared = a * a;
            for (std::int32_t c = 0; c < lightMapSide; ++c)
                row[c] = brightness(aSquared + bSquared[c]);
            rowWithDistance[a] = row;
        }
    }
}

void buildWarpPlanes() {
    buildEvenPhaseCosines();
    const std::int32_t* const cos2 = EvenPhaseCosines - lowestHalfPhase;  // cos2[m] = scaledCos(2m)

    std::int32_t columnX[frameWidth];
    std::int32_t columnS[frameWidth];
    for (std::int32_t j = 0; j < frameWidth; ++j) {
        columnX[j] = 4096 * j / 640;
        columnS[j] = scaledSin(4 * columnX[j]);
    }

    for (std::int32_t i = 0; i < frameHeight; ++i) {
        const std::int32_t Y = 4096 * i / 480;
        std::uint8_t* rowOut = rowPlane + i * frameWidth;
        std::uint8_t* columnOut = columnPlane + i * frameWidth;
        for (std::int32_t j = 0; j < frameWidth; ++j) {
            const std::int32_t X = columnX[j];
            const std::int32_t S = columnS[j];
            const std::int32_t P = Y + (S >> 7);
            const std::int32_t G = cos2[P];
            const std::int32_t F = cos2[3 * P];
            const std::int32_t T = cos2[7 * Y + (S >> 8)];
            const std::int32_t Q = X + (G >> 7);
            const std::int32_t M = cos2[Q];
            const std::int32_t L = cos2[4 * Q];
            const std::int32_t O = cos2[7 * X + (G >> 7)];
            rowOut[j] =
                static_cast<std::uint8_t>(((4 * G - 4 * M - 2 * L + 2 * F - O + T) >> 13) + 128);
            columnOut[j] = static_cast<std::uint8_t>(
                ((G + 2 * M + 4 * T + 8 * O + 16 * F + 32 * L) >> 16) + 64);
        }
    }
    std::memcpy(rowPlane + frameSize, rowPlane, frameSize);
}

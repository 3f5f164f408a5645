/*
 * Fills the light map and the warp planes straight from their formulas, cell by cell. The map is a
 * disc fading from 255 at its centre; the planes give each pixel a texture row and column, from
 * cosines whose phases are bent by other waves. The two builders are independent, but both must
 * run before a frame is rendered.
 */
#include "effect/reference/reference_effect.h"

#include <bit>
#include <cmath>
#include <cstring>

std::uint8_t referenceLightMap[lightMapSize];
std::uint8_t referenceRowPlane[rowPlaneRows * frameWidth];
std::uint8_t referenceColumnPlane[frameSize];

namespace {

// Largest integer whose square does not exceed n.
int integerSquareRoot(std::int32_t n) {
    auto root = static_cast<std::int32_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

// One phase unit: the float just below 2*pi/8192, widened exactly.
const double phaseStep = static_cast<double>(std::bit_cast<float>(0x3A490FDAu));

std::int32_t scaledSin(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::sin(phase * phaseStep));
}

std::int32_t scaledCos(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::cos(phase * phaseStep));
}

}  // namespace

void referenceBuildLightMap() {
    std::uint8_t* cell = referenceLightMap;
    for (std::int32_t r = 0; r < lightMapSide; ++r) {
        // This is 0.8 * (r - 640) cut toward zero: rows 639 to 641 all give 0, and a runs from
        // -512 to 511.
        const std::int32_t a = (512 * r - 327680) / 640;
        const std::int32_t aSquared = a * a;
        for (std::int32_t c = 0; c < lightMapSide; ++c) {
            const std::int32_t b = (512 * c - 327680) / 640;
            const int d = integerSquareRoot(aSquared + b * b);
            *cell++ = static_cast<std::uint8_t>(d <= 255 ? 255 - d : 0);
        }
    }
}

void referenceBuildWarpPlanes() {
    for (std::int32_t i = 0; i < frameHeight; ++i) {
        const std::int32_t Y = 4096 * i / 480;
        for (std::int32_t j = 0; j < frameWidth; ++j) {
            const std::int32_t X = 4096 * j / 640;
            const std::int32_t S = scaledSin(4 * X);
            const std::int32_t P = Y + (S >> 7);
            const std::int32_t G = scaledCos(2 * P);
            const std::int32_t F = scaledCos(6 * P);
            const std::int32_t T = scaledCos(2 * (7 * Y + (S >> 8)));
            const std::int32_t Q = X + (G >> 7);
            const std::int32_t M = scaledCos(2 * Q);
            const std::int32_t L = scaledCos(8 * Q);
            const std::int32_t O = scaledCos(2 * (7 * X + (G >> 7)));
            const int p = i * frameWidth + j;
            // The weights' sizes add up to 14, so the shifted sum stays within -112..112 and the
            // byte within 16..240.
            referenceRowPlane[p] =
                static_cast<std::uint8_t>(((4 * G - 4 * M - 2 * L + 2 * F - O + T) >> 13) + 128);
            // Here they add up to 63, which keeps the byte within 1..127.
            referenceColumnPlane[p] = static_cast<std::uint8_t>(
                ((G + 2 * M + 4 * T + 8 * O + 16 * F + 32 * L) >> 16) + 64);
        }
    }
    // Must follow the loop, as it copies finished rows; a frame scrolled by s then reads 480 rows
    // on from row 480 - s without wrapping.
    std::memcpy(referenceRowPlane + frameSize, referenceRowPlane, frameSize);
}

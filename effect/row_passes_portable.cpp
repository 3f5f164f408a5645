#include "effect/effect_tables.h"
#include "effect/row_passes.h"

namespace {

// A slope of +-255 moves the lookup by up to 653,310 bytes, enough to leave
// the map for images with hard edges. Clamping lands on a corner cell,
// which is 0 like everything near the map's sides.
inline std::int32_t clampToLightMap(std::int32_t index) {
    if (index < 0) return 0;
    if (index >= lightMapSize) return lightMapSize - 1;
    return index;
}

}  // namespace

void sampleRowPortable(const std::uint8_t* planeRow, const std::uint8_t* columnRow,
                       const std::uint8_t* texture, std::uint8_t* warpedRow) {
    for (int x = 0; x < frameWidth; ++x)
        warpedRow[x] = texture[planeRow[x] * textureSide + columnRow[x]];
}

void lightRowPortable(const std::uint8_t* warpedRow, std::int32_t mapIndex,
                      std::uint8_t* destinationRow) {
    const std::uint8_t* w = warpedRow;
    for (int x = 0; x < frameWidth; ++x) {
        const std::int32_t h = w[x + 2] - w[x - 2];
        const std::int32_t v = w[x + 2 * frameWidth] - w[x - 2 * frameWidth];
        destinationRow[x] = LightMap[clampToLightMap(mapIndex + x + 2560 * h + 2 * v)];
    }
}

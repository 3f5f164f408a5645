// Processors other than x86 run the portable passes only.
#include "effect/row_passes.h"

// Returns a constant, so a caller that asks first keeps to the portable passes.
bool avx2RowsAvailable() { return false; }

void sampleRowAvx2(const std::uint8_t* planeRow, const std::uint8_t* columnRow, const std::uint8_t* texture,
                   std::uint8_t* warpedRow) {
    // Forwards instead of failing, so the name links on these processors and gives the portable
    // bytes.
    sampleRowPortable(planeRow, columnRow, texture, warpedRow);
}

void lightRowAvx2(const std::uint8_t* warpedRow, std::int32_t mapIndex, std::uint8_t* destinationRow) {
    lightRowPortable(warpedRow, mapIndex, destinationRow);
}

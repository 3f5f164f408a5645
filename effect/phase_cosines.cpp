#include "effect/phase_cosines.h"

#include <bit>
#include <cmath>

std::int32_t EvenPhaseCosines[highestHalfPhase - lowestHalfPhase + 1];

namespace {

const double phaseStep = static_cast<double>(std::bit_cast<float>(0x3A490FDAu));

}  // namespace

std::int32_t scaledSin(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::sin(phase * phaseStep));
}

std::int32_t scaledCos(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::cos(phase * phaseStep));
}

void buildEvenPhaseCosines() {
    for (std::int32_t m = lowestHalfPhase; m <= highestHalfPhase; ++m) {
        EvenPhaseCosines[m - lowestHalfPhase] = scaledCos(2 * m);
    }
}
